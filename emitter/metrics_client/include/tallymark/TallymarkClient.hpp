#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tallymark/CacheRecorder.hpp"
#include "tallymark/Record.hpp"
#include "tallymark/Result.hpp"

namespace tallymark {

// The metrics client the emitter talks to. Records go to the cache; when a write reaches a
// flush condition, the whole HTTP exchange runs inside EmitRecord.
class TallymarkClient {
  public:
    TallymarkClient(std::int64_t maxNumberOfRecords, std::string Namespace,
                    std::unique_ptr<CacheRecorder> cacheRecorder);

    Result<void> EmitRecord(Record record);

    // Sends whatever the cache holds now.
    Result<void> FlushRecords();

    std::int64_t maxNumberOfRecords;
    std::string Namespace;
    std::int64_t maxFlushingDelay = 0;

  private:
    std::unique_ptr<CacheRecorder> cacheRecorder;
};

}  // namespace tallymark
