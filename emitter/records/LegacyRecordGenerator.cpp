#include "records/LegacyRecordGenerator.hpp"

#include "host/HostFacts.hpp"
#include "input/InputFormats.hpp"
#include "input/JsonLineDecoder.hpp"
#include "records/PayloadPopulation.hpp"

namespace metrovane {

LegacyRecordGenerator::LegacyRecordGenerator(std::unique_ptr<IRecordBuilder> recordBuilder)
    : recordBuilder_(std::move(recordBuilder)) {}

tallymark::Record LegacyRecordGenerator::CreateRecord(std::string_view line) {
    tallymark::PayloadBuilder builder;
    tallymark::Payload& payload = builder.payload;
    payload["operating_system"] = std::string("linux");
    payload["operating_system_version"] = cachedOSVersion();
    payload["cpu_architecture"] = std::string("amd64");
    payload["vscode_machine_id"] = cachedMachineID();

    LegacySchemaPayload decoded;
    JsonLineDecoder::decodeInto(line, decoded, LegacySchemaPayload::members());
    PopulateFieldsToPayloadBuilder(decoded, payload);

    const std::int64_t number = ++sequenceNumber_;
    return recordBuilder_->WithSequenceNumber(number).WithPayload(payload).Build();
}

}  // namespace metrovane
