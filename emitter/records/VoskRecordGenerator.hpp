#pragma once

#include "records/LineRecordGenerator.hpp"

namespace metrovane {

// Records of a performance schema from performance metric lines.
class VoskRecordGenerator : public LineRecordGenerator<TarselPerformanceMetricPayloadSchema> {
  public:
    using LineRecordGenerator::LineRecordGenerator;

  private:
    void addHostFacts(tallymark::Payload& payload) const override;
};

}  // namespace metrovane
