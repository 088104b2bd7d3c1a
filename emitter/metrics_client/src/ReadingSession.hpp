#pragma once

#include <cstdint>

namespace tallymark {

// The reading-session slot of a batch event; this system always writes it as null.
struct ReadingSession {
    std::int64_t SentTimestamp = 0;
};

}  // namespace tallymark
