/*
 * Defines the shared line-to-record path and explicitly instantiates it for both input formats.
 */
#include "records/LineRecordGenerator.hpp"

#include <utility>

#include "input/JsonLineDecoder.hpp"
#include "records/PayloadPopulation.hpp"

namespace metrovane {

template <typename InputFormat>
LineRecordGenerator<InputFormat>::LineRecordGenerator(std::unique_ptr<IRecordBuilder> recordBuilder)
    : recordBuilder_(std::move(recordBuilder)) {}

template <typename InputFormat>
tallymark::Record LineRecordGenerator<InputFormat>::CreateRecord(std::string_view line) {
    InputFormat decoded;
    JsonLineDecoder::decodeInto(line, decoded, InputFormat::members());

    tallymark::PayloadBuilder builder;
    addHostFacts(builder.payload);
    // No key made from an input member equals a fixed one, so nothing here replaces a fact.
    PopulateFieldsToPayloadBuilder(decoded, builder.payload);

    // The pre-increment makes the first record 1, the next 2, and so on. Each generator has its
    // own counter.
    const std::int64_t number = ++sequenceNumber_;
    return recordBuilder_->WithSequenceNumber(number).WithPayload(builder.payload).Build();
}

// These explicit instantiations match the extern declarations in the header, so other files link
// against them without seeing these definitions.
template class LineRecordGenerator<TarselPerformanceMetricPayloadSchema>;
template class LineRecordGenerator<LegacySchemaPayload>;

}  // namespace metrovane
