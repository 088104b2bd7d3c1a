#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MetricsPublisher.hpp"
#include "PondoSerializer.hpp"
#include "tallymark/CacheCallbacks.hpp"
#include "tallymark/CacheRecorder.hpp"

namespace tallymark {

// Holds records until the count limit or the size limit is reached, then flushes them as one
// batch, all on the calling thread: the batch is serialized into memory and then posted from
// there. Nothing is posted when serializing fails. Success or failure, the flushed records
// leave the cache. One thread at a time uses a cache.
class MemoryCache : public CacheRecorder {
  public:
    static constexpr std::int64_t kMaxPayloadSize = 900 * 1024;

    MemoryCache(std::unique_ptr<MetricsPublisher> publisher, std::int64_t maxNumberOfRecords,
                std::string Namespace, ErrorCallback errorCallBack, SucessCallback sucessCallback);

    Result<void> Close() override;
    Result<void> FlushCache() override;
    Result<void> Write(Record record) override;

    // Sends everything held as one batch; an empty cache sends nothing.
    Result<void> FlushCacheTask();

    std::size_t heldRecordCount() const;
    std::int64_t heldPayloadSize() const;

  private:
    void onPublishFailure(const Error& error);
    void onPublishSuccess();
    bool shouldCallFlush(std::int64_t size) const;

    std::vector<Record> records;
    std::int64_t currentPayloadSize = 0;

    std::unique_ptr<MetricsPublisher> metricPublisher;
    PondoSerializer pondoSerializer;
    std::string Namespace;
    std::int64_t maxNumberOfRecords;
    ErrorCallback errorCallBack;
    SucessCallback sucessCallback;
};

// A cache that publishes to `endpoint` with a PondoPublisher. `maxFlushingDelay` is accepted
// and not used: nothing flushes because time has passed.
std::unique_ptr<MemoryCache> NewMemoryCache(
    const std::string& endpoint, std::int64_t maxNumberOfRecords, std::int64_t maxFlushingDelay,
    const std::string& Namespace, ErrorCallback errorCallBack, SucessCallback sucessCallback);

}  // namespace tallymark
