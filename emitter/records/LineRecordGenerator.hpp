#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "input/InputFormats.hpp"
#include "records/IRecordBuilder.hpp"
#include "records/IRecordGenerator.hpp"
#include "tallymark/Payload.hpp"

namespace metrovane {

// The one path from a line to a record: decode the line into `InputFormat`, start the payload
// with the generator's fixed host facts, add the decoded members, number the record and build
// it. The generators of the two formats differ only in those fixed facts.
template <typename InputFormat>
class LineRecordGenerator : public IRecordGenerator {
  public:
    explicit LineRecordGenerator(std::unique_ptr<IRecordBuilder> recordBuilder);
    tallymark::Record CreateRecord(std::string_view line) final;

  protected:
    virtual void addHostFacts(tallymark::Payload& payload) const = 0;

  private:
    std::unique_ptr<IRecordBuilder> recordBuilder_;
    std::atomic<std::int64_t> sequenceNumber_{0};
};

extern template class LineRecordGenerator<TarselPerformanceMetricPayloadSchema>;
extern template class LineRecordGenerator<LegacySchemaPayload>;

}  // namespace metrovane
