// Lines with numbers of every form JSON allows, and the records they give.
#include <gtest/gtest.h>

#include <optional>

#include "records/RecordGeneratorFactory.hpp"
#include "tallymark/AppSession.hpp"

namespace metrovane {
namespace {

struct NumberCase {
    std::string line;
    std::int64_t metricValue;
    std::int64_t value;
    std::optional<std::string> componentName;  // nothing: the line set no member
};

std::string wholeDigits(std::size_t count) { return "1" + std::string(count - 1, '0'); }

TEST(NumberReading, EveryNumberIsReadFromItsOwnText) {
    const std::string huge = wholeDigits(400);
    const std::vector<NumberCase> cases = {
        // Numbers a double cannot hold are wrong types of their own member only...
        {R"({"component_name":"c","metric_value":1e400,"value":2})", 0, 2, "c"},
        {R"({"component_name":"c","metric_value":-1e309,"value":2})", 0, 2, "c"},
        {R"({"component_name":"c","metric_value":)" + huge + R"(,"value":2})", 0, 2, "c"},
        {R"({"component_name":1e400,"value":2})", 0, 2, std::nullopt},
        // ...and nothing at all under keys no member reads.
        {R"({"extra":1e400,"component_name":"c","metric_value":3})", 3, 0, "c"},
        {R"({"extra":[)" + huge + R"(,{"deep":-1e309}],"component_name":"c","value":4})", 0, 4,
         "c"},
        // A whole number in the signed 64-bit range is exact however it is written.
        {R"({"metric_value":9007199254740993.0,"value":9007199254740993})", 9007199254740993,
         9007199254740993, std::nullopt},
        {R"({"metric_value":1e3,"value":1E+3})", 1000, 1000, std::nullopt},
        {R"({"metric_value":5.0,"value":0.5e1})", 5, 5, std::nullopt},
        {R"({"metric_value":12500e-2,"value":-0.0})", 125, 0, std::nullopt},
        {R"({"metric_value":)" + huge + R"(e-398,"value":1e0000000000000000000000002})", 10, 100,
         std::nullopt},
        {R"({"metric_value":9223372036854775807,"value":-9223372036854775808})", INT64_MAX,
         INT64_MIN, std::nullopt},
        {R"({"metric_value":9.223372036854775807e18,"value":-92233720368547758.08e2})", INT64_MAX,
         INT64_MIN, std::nullopt},
        // Anything else is a wrong type and the member stays 0.
        {R"({"metric_value":-9223372036854775809,"value":9223372036854775808})", 0, 0,
         std::nullopt},
        {R"({"metric_value":5.5,"value":1e-1})", 0, 0, std::nullopt},
        {R"({"metric_value":1e19,"value":1e99999999999999999999})", 0, 0, std::nullopt},
        {R"({"metric_value":-1e-99999999999999999999,"value":"7"})", 0, 0, std::nullopt},
        // Digits inside a string are text.
        {R"({"component_name":"1e400 -0 5.5","value":6})", 0, 6, "1e400 -0 5.5"},
        // Malformed numbers still make the line invalid JSON: no member is set.
        {R"({"component_name":"c","metric_value":01})", 0, 0, std::nullopt},
        {R"({"component_name":"c","metric_value":1.})", 0, 0, std::nullopt},
        {R"({"component_name":"c","metric_value":+1})", 0, 0, std::nullopt},
        {R"({"component_name":"c","metric_value":-})", 0, 0, std::nullopt},
        {R"({"component_name":"c","metric_value":1e400)", 0, 0, std::nullopt},
        {R"({"component_name":"c","metric_value":1-2})", 0, 0, std::nullopt},
    };
    RecordGeneratorFactory factory(std::make_shared<tallymark::AppSession>());
    auto generator = factory.GetRecordGenerator(kVoskSchema);
    ASSERT_TRUE(generator);
    for (const NumberCase& c : cases) {
        const tallymark::Record record = generator.value()->CreateRecord(c.line);
        const tallymark::Payload& payload = record.Payload;
        EXPECT_EQ(std::get<std::int64_t>(payload.at("metric_value")), c.metricValue) << c.line;
        EXPECT_EQ(std::get<std::int64_t>(payload.at("value")), c.value) << c.line;
        const auto component = payload.find("component_name");
        EXPECT_EQ(component == payload.end()
                      ? std::nullopt
                      : std::optional(std::get<std::string>(component->second)),
                  c.componentName)
            << c.line;
    }
}

TEST(NumberReading, EngagementDurationIsExactBesideAnUnreadableNumber) {
    RecordGeneratorFactory factory(std::make_shared<tallymark::AppSession>());
    auto generator = factory.GetRecordGenerator(kEngagementSchema);
    ASSERT_TRUE(generator);
    const tallymark::Record record = generator.value()->CreateRecord(
        R"({"metric_name":"m","duration":9007199254740993.0,"ignored":-1e309})");
    EXPECT_EQ(std::get<std::int64_t>(record.Payload.at("duration")), 9007199254740993);
    EXPECT_EQ(std::get<std::string>(record.Payload.at("metric_name")), "m");
}

}  // namespace
}  // namespace metrovane
