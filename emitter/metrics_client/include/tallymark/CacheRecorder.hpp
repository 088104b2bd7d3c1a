#pragma once

#include "tallymark/Record.hpp"
#include "tallymark/Result.hpp"

namespace tallymark {

// Holds records until a flush condition is met and then sends them as one batch.
class CacheRecorder {
  public:
    virtual ~CacheRecorder() = default;
    // Flushes whatever is held.
    virtual Result<void> Close() = 0;
    virtual Result<void> FlushCache() = 0;
    virtual Result<void> Write(Record record) = 0;
};

}  // namespace tallymark
