#pragma once

#include <memory>

#include "app/ITelemetryClient.hpp"
#include "tallymark/TallymarkClient.hpp"

namespace metrovane {

// The metrics client seen through the emitter's client interface.
class TallymarkTelemetryClient : public ITelemetryClient {
  public:
    explicit TallymarkTelemetryClient(std::unique_ptr<tallymark::TallymarkClient> client);
    tallymark::Result<void> EmitRecord(tallymark::Record record) override;

  private:
    std::unique_ptr<tallymark::TallymarkClient> client_;
};

}  // namespace metrovane
