/*
 * Checks JsonLineDecoder::decodeInto, which fills a record's members from one JSON object line
 * using the member table the record type supplies. decodePerformance starts from a default record,
 * so any member that is not decoded keeps its default of empty text or 0. The cases cover key
 * matching, type mismatches, integer range, malformed lines and text encoding.
 */
#include <gtest/gtest.h>

#include "input/InputFormats.hpp"
#include "input/JsonLineDecoder.hpp"

namespace metrovane {
namespace {

using Performance = TarselPerformanceMetricPayloadSchema;

Performance decodePerformance(std::string_view line) {
    Performance decoded;
    JsonLineDecoder::decodeInto(line, decoded, Performance::members());
    return decoded;
}

struct DecodeCase {
    std::string line;
    std::string componentName;
    std::int64_t metricValue;
    std::string operationName;
};

TEST(JsonLineDecoder, DecodesByTheRulesOfTheInputFormats) {
    const std::vector<DecodeCase> cases = {
        {R"({"component_name":"c","metric_value":7,"operation_name":"o","junk":[1]})", "c", 7, "o"},
        {R"({"COMPONENT_NAME":"upper","Metric_Value":-3})", "upper", -3, ""},
        // The exact key wins over a case variant wherever it stands.
        {R"({"Component_Name":"fold","component_name":"exact"})", "exact", 0, ""},
        {R"({"component_name":"exact","COMPONENT_NAME":"fold"})", "exact", 0, ""},
        // A wrong type leaves that member empty and the others are still decoded.
        {R"({"component_name":5,"metric_value":"5","operation_name":"o"})", "", 0, "o"},
        {R"({"component_name":null,"metric_value":null,"operation_name":"o"})", "", 0, "o"},
        {R"({"metric_value":5.0})", "", 5, ""},
        {R"({"metric_value":1e3})", "", 1000, ""},
        {R"({"metric_value":5.5})", "", 0, ""},
        {R"({"metric_value":9223372036854775807})", "", INT64_MAX, ""},
        {R"({"metric_value":9223372036854775808})", "", 0, ""},
        {R"({"metric_value":-9223372036854775808})", "", INT64_MIN, ""},
        {R"({"metric_value":1e300})", "", 0, ""},
        {R"({"metric_value":true})", "", 0, ""},
        {"not json", "", 0, ""},
        {"", "", 0, ""},
        {R"(["component_name","c"])", "", 0, ""},
        {R"({"component_name":"c")", "", 0, ""},
        // Bytes that are not UTF-8 are read as U+FFFD, one per byte.
        {"{\"component_name\":\"a\xff\xfe"
         "b\"}",
         "a\xEF\xBF\xBD\xEF\xBF\xBD"
         "b",
         0, ""},
        // Half a surrogate pair escaped is read as U+FFFD; a whole pair stays one character.
        {R"({"component_name":"a\ud800b","metric_value":1})",
         "a\xEF\xBF\xBD"
         "b",
         1, ""},
        {R"({"component_name":"\udc00\ud83d","metric_value":2})", "\xEF\xBF\xBD\xEF\xBF\xBD", 2,
         ""},
        {R"({"component_name":"\ud83d\ude00","operation_name":"\\ud800"})", "\xF0\x9F\x98\x80", 0,
         "\\ud800"},
    };
    for (const DecodeCase& c : cases) {
        const Performance decoded = decodePerformance(c.line);
        EXPECT_EQ(decoded.ComponentName, c.componentName) << c.line;
        EXPECT_EQ(decoded.MetricValue, c.metricValue) << c.line;
        EXPECT_EQ(decoded.OperationName, c.operationName) << c.line;
    }
}

TEST(JsonLineDecoder, EngagementIdKeysMatchIgnoringCase) {
    // An upper-case key still reaches the VscodeSessionID member, and a plain integer fills
    // Duration.
    LegacySchemaPayload decoded;
    JsonLineDecoder::decodeInto(R"({"VSCODE_SESSION_ID":"v","duration":12})", decoded,
                                LegacySchemaPayload::members());
    EXPECT_EQ(decoded.VscodeSessionID, "v");
    EXPECT_EQ(decoded.Duration, 12);
}

TEST(JsonLineDecoder, DecodingIntoAnExistingRecordKeepsMembersTheLineLacks) {
    SignaturePayload payload;
    JsonLineDecoder::decodeInto(R"({"message":"m","r":"1"})", payload, SignaturePayload::members());
    // Each line sets only the members it carries, so the second call adds S and keeps Message and
    // R, and the unparsable third line changes nothing.
    JsonLineDecoder::decodeInto(R"({"s":"2"})", payload, SignaturePayload::members());
    JsonLineDecoder::decodeInto("garbage", payload, SignaturePayload::members());
    EXPECT_EQ(payload.Message, "m");
    EXPECT_EQ(payload.R, "1");
    EXPECT_EQ(payload.S, "2");
}

}  // namespace
}  // namespace metrovane
