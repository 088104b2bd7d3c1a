#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/ITelemetryClient.hpp"
#include "app/ITelemetryService.hpp"
#include "records/IRecordGenerator.hpp"

namespace metrovane {

// Picks the schemas of a line (both performance schemas when the raw text mentions
// "component_name", else the engagement schema) and sends one record per schema.
class TelemetryService : public ITelemetryService {
  public:
    TelemetryService(std::unique_ptr<ITelemetryClient> client,
                     std::unique_ptr<IRecordGeneratorFactory> factory);

    // Stops at the first failed schema; the later ones get no record for this line.
    tallymark::Result<void> Emit(std::string_view line) override;

    tallymark::Result<void> emitSingleSchema(std::string_view line, const std::string& schema);

  private:
    std::unique_ptr<ITelemetryClient> tmkClient;
    std::unique_ptr<IRecordGeneratorFactory> recordGeneratorFactory;
};

// The service wired to the real metrics client and a generator factory over the shared session.
std::unique_ptr<ITelemetryService> NewTelemetryService();

}  // namespace metrovane
