#include "records/VoskRecordGenerator.hpp"

#include "host/HostFacts.hpp"
#include "host/ProcessorBrand.hpp"
#include "input/InputFormats.hpp"
#include "input/JsonLineDecoder.hpp"
#include "records/PayloadPopulation.hpp"

namespace metrovane {

VoskRecordGenerator::VoskRecordGenerator(std::unique_ptr<IRecordBuilder> recordBuilder)
    : recordBuilder_(std::move(recordBuilder)) {}

tallymark::Record VoskRecordGenerator::CreateRecord(std::string_view line) {
    TarselPerformanceMetricPayloadSchema decoded;
    JsonLineDecoder::decodeInto(line, decoded, TarselPerformanceMetricPayloadSchema::members());

    tallymark::PayloadBuilder builder;
    tallymark::Payload& payload = builder.payload;
    payload["os_name"] = std::string("linux");
    payload["os_codename"] = GetOSCodename();
    payload["os_version_number"] = cachedOSVersion();
    // "cpu_name" is the fixed architecture name; the brand string goes under "architecture".
    payload["cpu_name"] = std::string("amd64");
    payload["architecture"] = processorBrand();
    payload["customer_type"] = GetCustomerType();
    PopulateFieldsToPayloadBuilder(decoded, payload);

    const std::int64_t number = ++sequenceNumber_;
    return recordBuilder_->WithSequenceNumber(number).WithPayload(payload).Build();
}

}  // namespace metrovane
