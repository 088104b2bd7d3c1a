/*
 * Tests PondoSerializer, which writes a batch of records to a ByteSink as one JSON document with
 * an events array. Records without an AppSession are skipped, and each written event carries the
 * session and a sent time taken once per batch. An empty namespace is left out, large batches
 * arrive in several writes, and a sink error is passed back.
 */
#include <gtest/gtest.h>

#include "ModelSamples.hpp"
#include "PondoSerializer.hpp"
#include "tallymark/UnixClock.hpp"

namespace tallymark {
namespace {

using testing::fixtureSession;
using testing::readFixture;
using testing::replaceAll;
using testing::StringSink;

// Builds a record with schema "s" and the given session, which may be null.
Record recordOf(std::shared_ptr<AppSession> session, std::int64_t sequence, std::int64_t created,
                Payload payload) {
    Record record;
    record.AppSession = std::move(session);
    record.SchemaName = "s";
    record.SequenceNumber = sequence;
    record.CreatedTimestamp = created;
    record.Payload = std::move(payload);
    return record;
}

// The sent time is stamped on the shared session object, so the test reads it from session and
// puts it in place of the {SENT} placeholder in the fixture before comparing. The bracketing clock
// readings confirm it is a millisecond time taken during the call.
TEST(PondoSerializer, WritesEveryRecordAsAnEventWithTheSessionAndOneSentTime) {
    auto session = fixtureSession();
    std::vector<Record> records;
    records.push_back(recordOf(session, 7, 1700000000001, {{"n", std::int64_t{-5}}}));
    records.push_back(recordOf(nullptr, 9, 1, {}));  // no session: skipped
    records.push_back(recordOf(session, 8, 1700000000002, {{"ok", true}}));

    StringSink sink;
    const std::int64_t before = unixMillisecondsNow();
    ASSERT_TRUE(PondoSerializer{}.SerializeRecordsToPondoRecords(records, "Pellum", sink).ok());
    const std::int64_t after = unixMillisecondsNow();

    EXPECT_GE(session->SentTimestamp, before);
    EXPECT_LE(session->SentTimestamp, after);
    std::string expected = readFixture("batch_two_records.json");
    replaceAll(expected, "{SENT}", std::to_string(session->SentTimestamp));
    EXPECT_EQ(sink.text, expected);
    // The caller's records are not stamped; only the copies that went out are.
    EXPECT_FALSE(records[0].SentTimestamp.has_value());
}

// With every record skipped the document is still written, with an empty array and a trailing line
// feed.
TEST(PondoSerializer, BatchWithoutSessionsHasAnEmptyEventList) {
    std::vector<Record> records;
    records.push_back(recordOf(nullptr, 1, 1, {}));
    StringSink sink;
    ASSERT_TRUE(PondoSerializer{}.SerializeRecordsToPondoRecords(records, "Pellum", sink).ok());
    EXPECT_EQ(sink.text, "{\"events\":[]}\n");
}

// rfind(prefix, 0) equal to 0 is a starts-with test. It shows that the data object opens with
// app_session, so no namespace key comes before it.
TEST(PondoSerializer, EmptyNamespaceIsLeftOut) {
    std::vector<Record> records;
    records.push_back(recordOf(fixtureSession(), 1, 1, {}));
    StringSink sink;
    ASSERT_TRUE(PondoSerializer{}.SerializeRecordsToPondoRecords(records, "", sink).ok());
    EXPECT_EQ(sink.text.rfind("{\"events\":[{\"data\":{\"app_session\":{", 0), 0U) << sink.text;
}

// 400 records with 1000-character payloads make a body of over 400,000 bytes, which the serializer
// writes in more than one piece. The ending shows that the pieces close a single document.
TEST(PondoSerializer, LargeBatchIsWrittenInPiecesThatJoinToOneDocument) {
    auto session = fixtureSession();
    std::vector<Record> records;
    for (int i = 0; i < 400; ++i) {
        records.push_back(recordOf(session, i, 1, {{"text", std::string(1000, 'x')}}));
    }
    StringSink sink;
    ASSERT_TRUE(PondoSerializer{}.SerializeRecordsToPondoRecords(records, "Pellum", sink).ok());
    EXPECT_GT(sink.writes, 1);
    EXPECT_EQ(sink.text.substr(sink.text.size() - 4), "}]}\n");
}

// A sink that refuses every write.
class RefusingSink : public ByteSink {
  public:
    Result<void> write(std::string_view) override { return Error("write refused"); }
};

// The sink's error comes back unchanged as the serializer's result.
TEST(PondoSerializer, ReturnsTheWritersError) {
    std::vector<Record> records;
    records.push_back(recordOf(fixtureSession(), 1, 1, {}));
    RefusingSink sink;
    auto result = PondoSerializer{}.SerializeRecordsToPondoRecords(records, "Pellum", sink);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "write refused");
}

}  // namespace
}  // namespace tallymark
