#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace metrovane {

// A JSON number read from its own text. A double holds neither every number JSON allows
// (1e400) nor every whole number of 64 bits (9007199254740993.0), so the text is read
// exactly instead.
class JsonNumber {
  public:
    // Whether `text` is one number of the JSON grammar, and nothing else.
    static bool isNumber(std::string_view text);

    // The value of a JSON number text that is a whole number within the signed 64-bit
    // range, however it is written (5, 5.0, 5e0, 0.5e1); nothing for any other number.
    static std::optional<std::int64_t> wholeValue(std::string_view text);
};

}  // namespace metrovane
