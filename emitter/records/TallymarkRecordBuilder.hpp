#pragma once

#include "records/IRecordBuilder.hpp"
#include "tallymark/RecordBuilder.hpp"

namespace metrovane {

// The metrics client's RecordBuilder behind the generators' builder interface.
class TallymarkRecordBuilder : public IRecordBuilder {
  public:
    explicit TallymarkRecordBuilder(tallymark::RecordBuilder builder);
    tallymark::Record Build() override;
    IRecordBuilder& WithPayload(tallymark::Payload& payload) override;
    IRecordBuilder& WithSequenceNumber(std::int64_t n) override;

  private:
    tallymark::RecordBuilder builder_;
};

}  // namespace metrovane
