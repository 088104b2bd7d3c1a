#include "input/JsonNumber.hpp"

#include <limits>
#include <string>

namespace metrovane {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t digitsFrom(std::string_view text, std::size_t pos) {
    std::size_t end = pos;
    while (end < text.size() && isDigit(text[end])) ++end;
    return end - pos;
}

// The parts of a number text: sign, the digits before and after the point, and the
// exponent's sign and digits.
struct NumberParts {
    bool negative = false;
    std::string_view integer;
    std::string_view fraction;
    bool negativeExponent = false;
    std::string_view exponent;
};

std::optional<NumberParts> split(std::string_view text) {
    NumberParts parts;
    std::size_t pos = 0;
    if (pos < text.size() && text[pos] == '-') {
        parts.negative = true;
        ++pos;
    }
    const std::size_t integerDigits = digitsFrom(text, pos);
    if (integerDigits == 0 || (integerDigits > 1 && text[pos] == '0')) return std::nullopt;
    parts.integer = text.substr(pos, integerDigits);
    pos += integerDigits;
    if (pos < text.size() && text[pos] == '.') {
        const std::size_t fractionDigits = digitsFrom(text, ++pos);
        if (fractionDigits == 0) return std::nullopt;
        parts.fraction = text.substr(pos, fractionDigits);
        pos += fractionDigits;
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            parts.negativeExponent = text[pos] == '-';
            ++pos;
        }
        const std::size_t exponentDigits = digitsFrom(text, pos);
        if (exponentDigits == 0) return std::nullopt;
        parts.exponent = text.substr(pos, exponentDigits);
        pos += exponentDigits;
    }
    if (pos != text.size()) return std::nullopt;
    return parts;
}

// Far beyond any shift that digits of a real text can make up for, and far from overflow.
constexpr std::int64_t kExponentCap = std::int64_t{1} << 48;

std::int64_t exponentValue(const NumberParts& parts) {
    std::int64_t value = 0;
    for (const char c : parts.exponent) {
        value = value * 10 + (c - '0');
        if (value >= kExponentCap) {
            value = kExponentCap;
            break;
        }
    }
    return parts.negativeExponent ? -value : value;
}

}  // namespace

bool JsonNumber::isNumber(std::string_view text) { return split(text).has_value(); }

std::optional<std::int64_t> JsonNumber::wholeValue(std::string_view text) {
    const std::optional<NumberParts> parts = split(text);
    if (!parts) return std::nullopt;
    // The value is digits × 10^scale, with the significant digits taken from both sides of
    // the point and the zeros around them moved into the scale.
    std::string digits(parts->integer);
    digits.append(parts->fraction);
    std::int64_t scale = exponentValue(*parts) - static_cast<std::int64_t>(parts->fraction.size());
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;  // zero, however written (-0, 0.0e7)
    const std::size_t last = digits.find_last_not_of('0');
    scale += static_cast<std::int64_t>(digits.size() - 1 - last);
    const std::string_view significant = std::string_view(digits).substr(first, last - first + 1);
    if (scale < 0) return std::nullopt;  // a fraction remains
    constexpr std::int64_t kMaxDigits = std::numeric_limits<std::uint64_t>::digits10;  // 19
    if (static_cast<std::int64_t>(significant.size()) + scale > kMaxDigits) return std::nullopt;

    std::uint64_t magnitude = 0;  // at most 19 digits: fits in 64 bits without a sign
    for (const char c : significant)
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    for (std::int64_t i = 0; i < scale; ++i) magnitude *= 10;

    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!parts->negative) {
        if (magnitude > kMax) return std::nullopt;
        return static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > kMax + 1) return std::nullopt;
    if (magnitude == kMax + 1) return std::numeric_limits<std::int64_t>::min();
    return -static_cast<std::int64_t>(magnitude);
}

}  // namespace metrovane
