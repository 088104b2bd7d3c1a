#pragma once

#include "records/LineRecordGenerator.hpp"

namespace metrovane {

// Records of the engagement schema from engagement metric lines.
class LegacyRecordGenerator : public LineRecordGenerator<LegacySchemaPayload> {
  public:
    using LineRecordGenerator::LineRecordGenerator;

  private:
    void addHostFacts(tallymark::Payload& payload) const override;
};

}  // namespace metrovane
