/*
 * Reads the system wall clock as whole seconds or whole milliseconds since the Unix epoch;
 * duration_cast drops the fraction.
 */
#include "tallymark/UnixClock.hpp"

#include <chrono>

namespace tallymark {

std::int64_t unixSecondsNow() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t unixMillisecondsNow() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace tallymark
