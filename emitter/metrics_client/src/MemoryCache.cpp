/*
 * Buffers records in memory with a running size and flushes them as one batch when a write reaches
 * the record count or the size limit, or when asked. A flush serializes the held records into a
 * MemoryBody, posts its text through the publisher and then empties the cache, passing the records
 * to the error callback on failure or calling the success callback on success.
 */
#include "MemoryCache.hpp"

#include <utility>

#include "MemoryBody.hpp"
#include "PondoPublisher.hpp"
#include "tallymark/RecordJsonWriter.hpp"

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
    records.push_back(std::move(record));
    currentPayloadSize += size;
    // The record just added counts, so with a limit of 20 the twentieth write sends all twenty;
    // the size limit is 900 * 1024 = 921600 bytes.
    if (shouldCallFlush(currentPayloadSize)) {
        return FlushCacheTask();
    }
    return {};
}

bool MemoryCache::shouldCallFlush(std::int64_t size) const {
    return static_cast<std::int64_t>(records.size()) >= maxNumberOfRecords ||
           size >= kMaxPayloadSize;
}

Result<void> MemoryCache::FlushCacheTask() {
    // No request is made and no callback runs.
    if (records.empty()) {
        return {};
    }
    // The whole batch is in memory before the request starts, so a serializer error posts
    // nothing rather than a truncated batch. Its size is bounded by the flush limits.
    MemoryBody body;
    if (auto serialized = pondoSerializer.SerializeRecordsToPondoRecords(records, Namespace, body);
        !serialized) {
        onPublishFailure(serialized.error());
        return serialized;
    }
    if (auto published = metricPublisher->Publish(body.text()); !published) {
        onPublishFailure(published.error());
        return published;
    }
    onPublishSuccess();
    return {};
}

void MemoryCache::onPublishFailure(const Error& error) {
    std::vector<Record> taken;
    // Swapping empties the cache and resets its size before the callback runs, and hands the
    // records over without copying.
    taken.swap(records);
    currentPayloadSize = 0;
    if (errorCallBack) {
        errorCallBack(std::move(taken), error);
    }
}

void MemoryCache::onPublishSuccess() {
    records.clear();
    currentPayloadSize = 0;
    if (sucessCallback) {
        sucessCallback();
    }
}

Result<void> MemoryCache::Close() { return FlushCacheTask(); }

Result<void> MemoryCache::FlushCache() { return FlushCacheTask(); }

std::size_t MemoryCache::heldRecordCount() const { return records.size(); }

std::int64_t MemoryCache::heldPayloadSize() const { return currentPayloadSize; }

std::unique_ptr<MemoryCache> NewMemoryCache(
    const std::string& endpoint, std::int64_t maxNumberOfRecords, std::int64_t /*maxFlushingDelay*/,
    const std::string& Namespace, ErrorCallback errorCallBack, SucessCallback sucessCallback) {
    return std::make_unique<MemoryCache>(std::make_unique<PondoPublisher>(endpoint),
                                         maxNumberOfRecords, Namespace, std::move(errorCallBack),
                                         std::move(sucessCallback));
}

}  // namespace tallymark
