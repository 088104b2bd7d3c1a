/*
 * Tests the model builders and RecordJsonWriter. AppSessionBuilder must refuse a builder missing a
 * required member, reporting the first one in the order DeviceFamily, DeviceType, TimeZone. It
 * must also set its own identity fields whatever the builder holds. RecordJsonWriter output is
 * compared byte for byte with fixtures and inline JSON, so key order and null handling are fixed.
 * RecordBuilder tests check that each Build uses the settings current when it runs, and that a
 * negative sequence number ends the process.
 */
#include <gtest/gtest.h>

#include "ModelSamples.hpp"
#include "tallymark/AppSessionBuilder.hpp"
#include "tallymark/RecordBuilder.hpp"
#include "tallymark/RecordJsonWriter.hpp"
#include "tallymark/UnixClock.hpp"

namespace tallymark {
namespace {

using testing::fixtureSession;
using testing::readFixtureLine;

// Sets only the three members that Build requires, so each case below can clear exactly one of
// them and expect its error.
AppSessionBuilder completeSessionBuilder() {
    AppSessionBuilder builder = NewAppSessionBuilder();
    builder.DeviceFamily = "Tarsel";
    builder.DeviceType = "Tv";
    builder.TimeZone = "UTC";
    return builder;
}

TEST(AppSessionBuilder, ReportsTheFirstMissingRequiredMember) {
    struct Case {
        void (*clear)(AppSessionBuilder&);
        const char* error;
    };
    // The first case swaps in a fresh builder with all three missing and expects DeviceFamily. The
    // last case clears two members with a comma expression and expects DeviceType, the earlier of
    // the two.
    const Case cases[] = {
        {[](AppSessionBuilder& b) { b = NewAppSessionBuilder(); }, "DeviceFamily is missing"},
        {[](AppSessionBuilder& b) { b.DeviceFamily.clear(); }, "DeviceFamily is missing"},
        {[](AppSessionBuilder& b) { b.DeviceType.clear(); }, "DeviceType is missing"},
        {[](AppSessionBuilder& b) { b.TimeZone.clear(); }, "TimeZone is missing"},
        {[](AppSessionBuilder& b) { b.DeviceType.clear(), b.TimeZone.clear(); },
         "DeviceType is missing"},
    };
    for (const auto& c : cases) {
        AppSessionBuilder builder = completeSessionBuilder();
        c.clear(builder);
        auto built = builder.Build();
        ASSERT_FALSE(built.ok()) << c.error;
        EXPECT_EQ(built.error().message(), c.error);
    }
}

// The SequenceNumber of 42 and CreatedTimestamp of 5 set on the builder are overridden by Build:
// the sequence becomes 1, the sent time 0, and the created time a clock reading in seconds.
// Bracketing the call with readings before and after checks that created time. Payload members are
// copied, and the JSON shows an unset country_of_residence written as an empty string.
TEST(AppSessionBuilder, FixesTheSessionIdentityAndCopiesThePayload) {
    AppSessionBuilder builder = completeSessionBuilder();
    builder.SequenceNumber = 42;
    builder.CreatedTimestamp = 5;
    builder.CustomerID = "c";
    builder.OSVersion = "linux.";
    builder.StartTimestamp = 11;
    builder.EndTimestamp = 12;
    const std::int64_t before = unixSecondsNow();
    auto built = builder.Build();
    const std::int64_t after = unixSecondsNow();
    ASSERT_TRUE(built.ok());
    const AppSession& session = *built.value();
    EXPECT_EQ(session.SchemaName, "app_session");
    EXPECT_EQ(session.SchemaVersion, 0);
    EXPECT_EQ(session.SequenceNumber, 1);
    EXPECT_EQ(session.SentTimestamp, 0);
    EXPECT_GE(session.CreatedTimestamp, before);
    EXPECT_LE(session.CreatedTimestamp, after);
    EXPECT_TRUE(session.Payload.IsComplete);
    EXPECT_EQ(session.Payload.CustomerID, "c");
    EXPECT_EQ(session.Payload.OSVersion, "linux.");
    EXPECT_EQ(session.Payload.StartTimestamp, 11);
    EXPECT_EQ(session.Payload.EndTimestamp, 12);
    EXPECT_EQ(RecordJsonWriter::toJson(session),
              "{\"schema_name\":\"app_session\",\"schema_version\":0,\"sequence_number\":1,"
              "\"created_timestamp\":" +
                  std::to_string(session.CreatedTimestamp) +
                  ",\"sent_timestamp\":0,\"payload\":{\"customer_id\":\"c\","
                  "\"country_of_residence\":\"\",\"device_family\":\"Tarsel\",\"device_type\":"
                  "\"Tv\",\"os_version\":\"linux.\",\"time_zone\":\"UTC\",\"start_timestamp\":11,"
                  "\"end_timestamp\":12,\"is_complete\":true}}");
}

TEST(RecordJsonWriter, WritesTheSessionFixture) {
    EXPECT_EQ(RecordJsonWriter::toJson(*fixtureSession()), readFixtureLine("session.json"));
}

// Payload keys are given out of order and with mixed types. The separator bytes in "b" and the cut
// sequence in "cut" check that escaping and byte replacement reach payload values.
TEST(RecordJsonWriter, WritesTheRecordFixture) {
    Record record;
    record.AppSession = fixtureSession();
    record.SchemaName = "tarsel_studio_engagement_metrics";
    record.CreatedTimestamp = 1700000000123;
    record.Payload = {{"b", std::string("x\xE2\x80\xA8y")},
                      {"json_payload", std::string(R"({"k":"<v>"})")},
                      {"a", std::int64_t{42}},
                      {"flag", false},
                      {"cut", std::string("ab\xE2\x82")}};
    EXPECT_EQ(RecordJsonWriter::toJson(record), readFixtureLine("record.json"));
}

// Set optionals are written as numbers even when they are 0 or negative. A record without a
// session has no session member in its output, and an empty payload gives {}.
TEST(RecordJsonWriter, WritesSetOptionalsAsNumbers) {
    Record record;
    record.SchemaName = "s";
    record.SequenceNumber = 0;
    record.SentTimestamp = -1;
    EXPECT_EQ(RecordJsonWriter::toJson(record),
              R"({"schema_name":"s","schema_version":0,"sequence_number":0,)"
              R"("created_timestamp":0,"sent_timestamp":-1,"payload":{}})");
}

// Each test starts with a builder holding the fixture session and a schema name.
class RecordBuilderTest : public ::testing::Test {
  protected:
    RecordBuilderTest() {
        builder.AppSession = fixtureSession();
        builder.SchemaName = "tarsel_studio_engagement_metrics";
    }
    RecordBuilder builder;
};

// Build takes the sequence number and payload as they are at that call, so a later
// WithSequenceNumber leaves an already built record alone. Both records share the builder's
// session pointer.
TEST_F(RecordBuilderTest, EachRecordKeepsTheSequenceNumberSetBeforeItsBuild) {
    Payload first{{"n", std::int64_t{1}}};
    Payload second{{"n", std::int64_t{2}}};
    Record one = builder.WithSequenceNumber(0).WithPayload(first).Build();
    Record two = builder.WithSequenceNumber(1).WithPayload(second).Build();
    EXPECT_EQ(one.SequenceNumber, 0);
    EXPECT_EQ(two.SequenceNumber, 1);
    EXPECT_EQ(std::get<std::int64_t>(one.Payload.at("n")), 1);
    EXPECT_EQ(std::get<std::int64_t>(two.Payload.at("n")), 2);
    EXPECT_EQ(one.AppSession, builder.AppSession);
    EXPECT_EQ(two.AppSession, builder.AppSession);
}

// Without settings, the sequence and sent time are empty optionals written as null, the version is
// 0, and the created time comes from the millisecond clock rather than the session's seconds.
TEST_F(RecordBuilderTest, UnsetSettingsGiveNullSequenceVersionZeroAndTheTimeInMilliseconds) {
    Payload payload{{"k", std::string("v")}};
    const std::int64_t before = unixMillisecondsNow();
    Record record = builder.WithPayload(payload).Build();
    const std::int64_t after = unixMillisecondsNow();
    EXPECT_FALSE(record.SequenceNumber.has_value());
    EXPECT_FALSE(record.SentTimestamp.has_value());
    EXPECT_EQ(record.SchemaVersion, 0);
    EXPECT_GE(record.CreatedTimestamp, before);
    EXPECT_LE(record.CreatedTimestamp, after);
    EXPECT_EQ(RecordJsonWriter::toJson(record),
              R"({"schema_name":"tarsel_studio_engagement_metrics","schema_version":0,)"
              R"("sequence_number":null,"created_timestamp":)" +
                  std::to_string(record.CreatedTimestamp) +
                  R"(,"sent_timestamp":null,"payload":{"k":"v"}})");
}

// Values set on the builder replace the defaults.
TEST_F(RecordBuilderTest, SetVersionAndCreationTimeAreUsed) {
    builder.SchemaVersion = 3;
    builder.CreatedTimestamp = 1234;
    Payload payload;
    Record record = builder.WithPayload(payload).Build();
    EXPECT_EQ(record.SchemaVersion, 3);
    EXPECT_EQ(record.CreatedTimestamp, 1234);
}

// The threadsafe death-test style has gtest run the test binary again for the child process
// instead of forking the current one. The child must end with that message in its output.
TEST_F(RecordBuilderTest, NegativeSequenceNumberStopsTheProcess) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(builder.WithSequenceNumber(-1), "sequence number cannot be negative");
}

}  // namespace
}  // namespace tallymark
