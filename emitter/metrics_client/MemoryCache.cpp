/*
 * Holds records under a mutex and adds up their encoded JSON size, flushing when the record count
 * or total size reaches its limit. A flush copies the held records and serializes the copy on a
 * second thread into an InMemoryPipe, while the calling thread publishes from the read end, so the
 * body is streamed rather than built whole. A failure hands the held records to errorCallBack, and
 * a success clears them and calls sucessCallback.
 */
#include "MemoryCache.hpp"

#include <thread>
#include <utility>

#include "InMemoryPipe.hpp"
#include "PondoPublisher.hpp"
#include "RecordJsonWriter.hpp"

namespace tallymark {

MemoryCache::MemoryCache(std::unique_ptr<MetricsPublisher> publisher,
                         std::int64_t maxNumberOfRecords_, std::string Namespace_,
                         ErrorCallback errorCallBack_, SucessCallback sucessCallback_)
    : metricPublisher(std::move(publisher)),
      Namespace(std::move(Namespace_)),
      maxNumberOfRecords(maxNumberOfRecords_),
      errorCallBack(std::move(errorCallBack_)),
      sucessCallback(std::move(sucessCallback_)) {}

Result<void> MemoryCache::Write(Record record) {
    // Encoding cannot fail: payload values are texts, integers and booleans only.
    const auto size = static_cast<std::int64_t>(RecordJsonWriter::toJson(record).size());
    bool flushDue = false;
    {
        std::lock_guard lock(mutex_);
        records.push_back(std::move(record));
        currentPayloadSize += size;
        // Only the decision is made under the lock; FlushCacheTask takes the same non-recursive
        // mutex, so flushing inside this block would deadlock.
        flushDue = shouldCallFlush(currentPayloadSize);
    }
    if (flushDue) {
        return FlushCacheTask();
    }
    return {};
}

// With a limit of 0 the count test is always true and every Write flushes; with a limit of 3 the
// third held record triggers the flush.
bool MemoryCache::shouldCallFlush(std::int64_t size) const {
    return static_cast<std::int64_t>(records.size()) >= maxNumberOfRecords ||
           size >= kMaxPayloadSize;
}

Result<void> MemoryCache::FlushCacheTask() {
    std::vector<Record> batch;
    {
        std::lock_guard lock(mutex_);
        if (records.empty()) {
            return {};
        }
        // The serializer works on a copy, so it reads without the lock while Write calls keep
        // appending to records.
        batch = records;
    }
    auto [writeEnd, readEnd] = InMemoryPipe::create();
    // batch and writeEnd are captured by reference; this holds because the thread is joined before
    // this function returns.
    std::thread serializer([this, &batch, &writeEnd = writeEnd] {
        auto serialized =
            pondoSerializer.SerializeRecordsToPondoRecords(batch, Namespace, writeEnd);
        if (!serialized) {
            onPublishFailure(serialized.error());
        }
        // Closing the write end gives the publisher its end of stream, after a failed
        // serialization as well.
        writeEnd.close();
    });
    auto published = metricPublisher->Publish(readEnd);
    if (!published) {
        // Before the read end is closed, so the batch goes to the callback with the
        // publisher's error rather than the serializer's resulting pipe error.
        onPublishFailure(published.error());
    }
    // A publisher that stopped reading early must not leave the serializer blocked.
    readEnd.close();
    // The join must come before returning, since destroying a joinable std::thread terminates the
    // program and the lambda refers to locals.
    serializer.join();
    if (!published) {
        return published;
    }
    onPublishSuccess();
    return {};
}

void MemoryCache::onPublishFailure(const Error& error) {
    std::vector<Record> taken;
    {
        std::lock_guard lock(mutex_);
        // The swap takes every held record out under the lock, so the callback runs without
        // holding it.
        taken.swap(records);
        currentPayloadSize = 0;
    }
    if (errorCallBack) {
        errorCallBack(std::move(taken), error);
    }
}

void MemoryCache::onPublishSuccess() {
    {
        std::lock_guard lock(mutex_);
        if (records.empty()) {
            return;  // the serializer's failure path already emptied the cache
        }
        records.clear();
        currentPayloadSize = 0;
    }
    if (sucessCallback) {
        sucessCallback();
    }
}

// Closing only flushes what is held; it is the same call as FlushCache.
Result<void> MemoryCache::Close() { return FlushCacheTask(); }

Result<void> MemoryCache::FlushCache() { return FlushCacheTask(); }

std::size_t MemoryCache::heldRecordCount() const {
    std::lock_guard lock(mutex_);
    return records.size();
}

std::int64_t MemoryCache::heldPayloadSize() const {
    std::lock_guard lock(mutex_);
    return currentPayloadSize;
}

std::unique_ptr<MemoryCache> NewMemoryCache(
    const std::string& endpoint, std::int64_t maxNumberOfRecords, std::int64_t /*maxFlushingDelay*/,
    const std::string& Namespace, ErrorCallback errorCallBack, SucessCallback sucessCallback) {
    // The maxFlushingDelay argument is not used.
    return std::make_unique<MemoryCache>(std::make_unique<PondoPublisher>(endpoint),
                                         maxNumberOfRecords, Namespace, std::move(errorCallBack),
                                         std::move(sucessCallback));
}

}  // namespace tallymark
