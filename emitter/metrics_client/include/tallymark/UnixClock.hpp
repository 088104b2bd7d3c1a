#pragma once

#include <cstdint>

namespace tallymark {

// Whole seconds since the Unix epoch (session timestamps).
std::int64_t unixSecondsNow();

// Milliseconds since the Unix epoch, truncated (record and "sent" timestamps).
std::int64_t unixMillisecondsNow();

}  // namespace tallymark
