#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace metrovane {

// An input line made ready for the JSON parser, which refuses bytes that are not UTF-8 and
// escapes of half a surrogate pair: both are read as U+FFFD instead. Each number outside the
// strings is replaced by its index in `numbers`, which keeps the number's own text: the
// parser would round a number through a double, or refuse the whole line over one that a
// double cannot hold, even under a key nothing reads.
struct PreparedJsonLine {
    std::string text;
    std::vector<std::string> numbers;

    static PreparedJsonLine from(std::string_view line);
};

}  // namespace metrovane
