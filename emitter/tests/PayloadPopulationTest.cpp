/*
 * Tests how schema records become payload entries. Each record type lists its members with a name
 * and an input key, and payloadKeyFor's snake-case form of every name must match that key.
 * PopulateFieldsToPayloadBuilder adds to an existing payload. It gives integer members 0 when
 * unset and leaves unset text members out, and it cuts text values to 1024 bytes. It also gathers
 * the AdditionalProperties members, uncut and sorted by key, into one JSON object string under
 * json_payload, escaping quotes and <.
 */
#include <gtest/gtest.h>

#include "input/InputFormats.hpp"
#include "records/PayloadPopulation.hpp"

namespace metrovane {
namespace {

using tallymark::Payload;
using tallymark::PayloadValue;
using Performance = TarselPerformanceMetricPayloadSchema;

template <typename Record>
void expectDerivedKeysEqualInputKeys() {
    // Runs once for each member a record type declares, so every schema member is compared.
    for (const auto& member : Record::members()) {
        EXPECT_EQ(payloadKeyFor(member.name), member.inputKey);
    }
}

TEST(PayloadPopulation, DerivedKeyEqualsInputKeyForEveryMember) {
    expectDerivedKeysEqualInputKeys<Performance>();
    expectDerivedKeysEqualInputKeys<LegacySchemaPayload>();
    expectDerivedKeysEqualInputKeys<SignaturePayload>();
    // A run of capitals such as "ID" stays one word, giving "vscode_session_id".
    EXPECT_EQ(payloadKeyFor("VscodeSessionID"), "vscode_session_id");
    // A digit joins the word before it, and the capital after it starts a new word: "Value2Go"
    // becomes "value2_go".
    EXPECT_EQ(payloadKeyFor("Value2Go"), "value2_go");
}

TEST(PayloadPopulation, EmptyRecordGivesZeroIntegersAndEmptyJsonPayload) {
    // The os_name entry already present must survive population next to the added keys.
    Payload payload{{"os_name", PayloadValue{std::string("linux")}}};
    PopulateFieldsToPayloadBuilder(Performance{}, payload);
    EXPECT_EQ(payload, (Payload{{"os_name", std::string("linux")},
                                {"metric_value", std::int64_t{0}},
                                {"value", std::int64_t{0}},
                                {"json_payload", std::string("{}")}}));

    Payload engagement;
    // The legacy schema contributes only duration, as 0, and an empty json_payload object.
    PopulateFieldsToPayloadBuilder(LegacySchemaPayload{}, engagement);
    EXPECT_EQ(engagement,
              (Payload{{"duration", std::int64_t{0}}, {"json_payload", std::string("{}")}}));
}

TEST(PayloadPopulation, TextsAreCutAt1024BytesAndAdditionalOnesKeptWhole) {
    Performance record;
    // 5000 bytes plus a quote and '<' check both the 1024-byte cut of the plain entry and the
    // escaping of the uncut copy in json_payload.
    record.AdditionalPropertiesErrorStack = std::string(5000, 'e') + "\"<";
    record.ComponentName = std::string(2000, 'c');
    // 1024 bytes sit exactly at the limit and stay whole; 1025 bytes on the next line lose one.
    record.OperationName = std::string(1024, 'o');
    record.MetricType = std::string(1025, 't');
    record.AdditionalPropertiesAppId = "a";
    Payload payload;
    PopulateFieldsToPayloadBuilder(record, payload);

    EXPECT_EQ(std::get<std::string>(payload.at("additional_properties_error_stack")),
              std::string(1024, 'e'));
    EXPECT_EQ(std::get<std::string>(payload.at("component_name")), std::string(1024, 'c'));
    EXPECT_EQ(std::get<std::string>(payload.at("operation_name")), std::string(1024, 'o'));
    EXPECT_EQ(std::get<std::string>(payload.at("metric_type")), std::string(1024, 't'));
    EXPECT_EQ(std::get<std::string>(payload.at("json_payload")),
              "{\"additional_properties_app_id\":\"a\",\"additional_properties_error_stack\":\"" +
                  std::string(5000, 'e') + "\\\"\\u003c\"}");
    // SuboperationName is never set, so its key is absent rather than holding an empty string.
    EXPECT_FALSE(payload.contains("suboperation_name"));
}

TEST(PayloadPopulation, AdditionalMembersAreSortedByKey) {
    Performance record;
    // The profile member is set before app_id, yet json_payload below lists app_id first.
    record.AdditionalPropertiesProfile = "p";
    record.AdditionalPropertiesAppId = "a";
    Payload payload;
    PopulateFieldsToPayloadBuilder(record, payload);
    EXPECT_EQ(std::get<std::string>(payload.at("json_payload")),
              R"({"additional_properties_app_id":"a","additional_properties_profile":"p"})");
}

}  // namespace
}  // namespace metrovane
