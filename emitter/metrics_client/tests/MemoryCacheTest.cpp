/*
 * Tests MemoryCache's batching. Records written to the cache are held until their count reaches
 * the limit or their JSON size reaches 921600 bytes, then sent as one body through a
 * MetricsPublisher. A RecordingPublisher stores every body so tests can count batches and their
 * events, and a CallbackLog records the failure and success callbacks the cache fires. Other tests
 * cover flush and close, and a failed publish that drops the held records instead of keeping them
 * for the next batch.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "MemoryCache.hpp"
#include "ModelSamples.hpp"
#include "tallymark/RecordJsonWriter.hpp"

namespace tallymark {
namespace {

// Keeps each body and answers with a chosen result.
class RecordingPublisher : public MetricsPublisher {
  public:
    // bodies is kept by reference, so the vector must outlive the publisher; each test declares it
    // before the cache that owns the publisher. With a failure message every publish fails, but
    // the body is still recorded first.
    explicit RecordingPublisher(std::vector<std::string>& bodies,
                                std::optional<std::string> failure = std::nullopt)
        : bodies_(bodies), failure_(std::move(failure)) {}

    Result<void> Publish(std::string_view body) override {
        bodies_.emplace_back(body);
        if (failure_) {
            return Error(*failure_);
        }
        return {};
    }

  private:
    std::vector<std::string>& bodies_;
    std::optional<std::string> failure_;
};

// The text argument lets size tests pad a record to an exact JSON length.
Record sampleRecord(std::int64_t sequence, std::string text = "v") {
    Record record;
    record.AppSession = testing::fixtureSession();
    record.SchemaName = "s";
    record.SequenceNumber = sequence;
    record.CreatedTimestamp = 1;
    record.Payload = {{"text", std::move(text)}};
    return record;
}

// Parses a sent body and counts the entries in its events array, one per record sent.
std::size_t eventCount(const std::string& body) {
    return nlohmann::json::parse(body)["events"].size();
}

// Filled by the callbacks that cacheWith installs; it must outlive the cache, because both lambdas
// capture it by reference.
struct CallbackLog {
    std::vector<std::pair<std::size_t, std::string>> failures;  // records handed over, error
    int successes = 0;
};

// Builds a cache with namespace "Pellum" whose failure callback logs how many records were handed
// back and the error text, and whose success callback counts successful publishes.
std::unique_ptr<MemoryCache> cacheWith(std::unique_ptr<MetricsPublisher> publisher,
                                       std::int64_t limit, CallbackLog& log) {
    return std::make_unique<MemoryCache>(
        std::move(publisher), limit, "Pellum",
        [&log](std::vector<Record> records, const Error& error) {
            log.failures.emplace_back(records.size(), error.message());
        },
        [&log] { ++log.successes; });
}

// With limit 0 each Write publishes at once, so nothing stays held and every body holds one event.
TEST(MemoryCache, LimitZeroFlushesEveryWrite) {
    std::vector<std::string> bodies;
    CallbackLog log;
    auto cache = cacheWith(std::make_unique<RecordingPublisher>(bodies), 0, log);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(cache->Write(sampleRecord(i)).ok());
        EXPECT_EQ(cache->heldRecordCount(), 0U);
        EXPECT_EQ(cache->heldPayloadSize(), 0);
    }
    ASSERT_EQ(bodies.size(), 3U);
    EXPECT_EQ(eventCount(bodies[2]), 1U);
    EXPECT_EQ(log.successes, 3);
}

// expectedSize sums each record's JSON text length, showing that heldPayloadSize counts that text.
// The 20th write reaches the limit of 20 and sends all of the records in one body.
TEST(MemoryCache, CountLimitHoldsRecordsUntilItIsReached) {
    std::vector<std::string> bodies;
    CallbackLog log;
    auto cache = cacheWith(std::make_unique<RecordingPublisher>(bodies), 20, log);
    std::int64_t expectedSize = 0;
    for (int i = 1; i < 20; ++i) {
        Record record = sampleRecord(i);
        expectedSize += static_cast<std::int64_t>(RecordJsonWriter::toJson(record).size());
        ASSERT_TRUE(cache->Write(std::move(record)).ok());
    }
    EXPECT_TRUE(bodies.empty());
    EXPECT_EQ(cache->heldRecordCount(), 19U);
    EXPECT_EQ(cache->heldPayloadSize(), expectedSize);
    ASSERT_TRUE(cache->Write(sampleRecord(20)).ok());
    ASSERT_EQ(bodies.size(), 1U);
    EXPECT_EQ(eventCount(bodies[0]), 20U);
    EXPECT_EQ(cache->heldRecordCount(), 0U);
}

// Padding with n 'x' characters grows the JSON by exactly n, since 'x' needs no escaping, so each
// record hits its target size. Half is 460800: a first record of 460800 and a second of 460799
// total 921599 and stay held, while a second of 460800 totals 921600 and flushes both.
TEST(MemoryCache, SizeLimitFlushesAtExactly921600Bytes) {
    const std::size_t emptyTextSize = RecordJsonWriter::toJson(sampleRecord(1, "")).size();
    const std::size_t half = 921600 / 2;
    for (const std::size_t lastRecordSize : {half - 1, half}) {
        std::vector<std::string> bodies;
        CallbackLog log;
        auto cache = cacheWith(std::make_unique<RecordingPublisher>(bodies), 20, log);
        ASSERT_TRUE(cache->Write(sampleRecord(1, std::string(half - emptyTextSize, 'x'))).ok());
        ASSERT_TRUE(
            cache->Write(sampleRecord(2, std::string(lastRecordSize - emptyTextSize, 'x'))).ok());
        const bool reached = half + lastRecordSize >= 921600;
        EXPECT_EQ(bodies.size(), reached ? 1U : 0U) << "total " << half + lastRecordSize;
        EXPECT_EQ(cache->heldRecordCount(), reached ? 0U : 2U);
    }
}

// FlushCacheTask on an empty cache neither publishes nor fires the success callback.
TEST(MemoryCache, FlushOfAnEmptyCacheSendsNothing) {
    std::vector<std::string> bodies;
    CallbackLog log;
    auto cache = cacheWith(std::make_unique<RecordingPublisher>(bodies), 20, log);
    EXPECT_TRUE(cache->FlushCacheTask().ok());
    EXPECT_TRUE(bodies.empty());
    EXPECT_EQ(log.successes, 0);
}

// Close publishes the three held records, still below the count limit, as one body and fires the
// success callback once.
TEST(MemoryCache, CloseSendsWhatIsHeldAsOneBatch) {
    std::vector<std::string> bodies;
    CallbackLog log;
    auto cache = cacheWith(std::make_unique<RecordingPublisher>(bodies), 20, log);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(cache->Write(sampleRecord(i)).ok());
    }
    ASSERT_TRUE(cache->Close().ok());
    ASSERT_EQ(bodies.size(), 1U);
    EXPECT_EQ(eventCount(bodies[0]), 3U);
    EXPECT_EQ(log.successes, 1);
}

// With limit 2 the second write triggers a publish that fails. Write returns the publisher's
// error, and the cache drops both records and hands them to the failure callback. Record 3 then
// starts a fresh batch, and Close sends it alone and fails again, so the second body has one
// event.
TEST(MemoryCache, FailedPublishEmptiesTheCacheAndTheNextBatchHoldsOnlyNewRecords) {
    std::vector<std::string> bodies;
    CallbackLog log;
    auto cache = cacheWith(
        std::make_unique<RecordingPublisher>(bodies, "HTTP request failed: 500 Oops"), 2, log);
    ASSERT_TRUE(cache->Write(sampleRecord(1)).ok());
    auto failed = cache->Write(sampleRecord(2));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), "HTTP request failed: 500 Oops");
    EXPECT_EQ(cache->heldRecordCount(), 0U);
    EXPECT_EQ(cache->heldPayloadSize(), 0);
    ASSERT_EQ(log.failures.size(), 1U);
    EXPECT_EQ(log.failures[0].first, 2U);
    EXPECT_EQ(log.successes, 0);

    ASSERT_TRUE(cache->Write(sampleRecord(3)).ok());
    EXPECT_EQ(cache->heldRecordCount(), 1U);
    EXPECT_FALSE(cache->Close().ok());
    ASSERT_EQ(bodies.size(), 2U);
    EXPECT_EQ(eventCount(bodies[1]), 1U);
}

}  // namespace
}  // namespace tallymark
