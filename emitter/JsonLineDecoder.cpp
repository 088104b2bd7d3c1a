#include "JsonLineDecoder.hpp"

#include <cmath>

#include "JsonText.hpp"

namespace metrovane {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::optional<unsigned> hexUnit(const std::string& text, std::size_t pos) {
    if (pos + 4 > text.size()) return std::nullopt;
    unsigned unit = 0;
    for (std::size_t i = pos; i < pos + 4; ++i) {
        const char c = text[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        unit = unit * 16 + digit;
    }
    return unit;
}

bool isHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The parser refuses a \u escape of half a surrogate pair; such an escape is read as U+FFFD,
// like a byte that is not UTF-8, so the rest of the line still decodes. Rewriting the four
// hex digits in place keeps every other byte where it was.
void replaceUnpairedSurrogateEscapes(std::string& text) {
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            inString = !inString;
            continue;
        }
        if (!inString || text[i] != '\\' || i + 1 >= text.size()) continue;
        if (text[i + 1] != 'u') {
            ++i;  // an escaped character, possibly a quote or a backslash
            continue;
        }
        const std::optional<unsigned> unit = hexUnit(text, i + 2);
        if (!unit) continue;
        if (isHighSurrogate(*unit) && text.compare(i + 6, 2, "\\u") == 0) {
            const std::optional<unsigned> low = hexUnit(text, i + 8);
            if (low && isLowSurrogate(*low)) {
                i += 11;  // a whole pair
                continue;
            }
        }
        if (isHighSurrogate(*unit) || isLowSurrogate(*unit)) text.replace(i + 2, 4, "fffd");
        i += 5;
    }
}

}  // namespace

std::optional<nlohmann::json> JsonLineDecoder::parseObject(std::string_view line) {
    std::string text = tallymark::json::replaceInvalidUtf8(line);
    replaceUnpairedSurrogateEscapes(text);
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) return std::nullopt;
    return parsed;
}

const nlohmann::json* JsonLineDecoder::findValue(const nlohmann::json& object,
                                                 std::string_view key) {
    const auto exact = object.find(key);
    if (exact != object.end()) return &*exact;
    for (const auto& item : object.items()) {
        if (equalsIgnoringCase(item.key(), key)) return &item.value();
    }
    return nullptr;
}

void JsonLineDecoder::assign(const nlohmann::json& value, std::string& target) {
    if (value.is_string()) target = value.get_ref<const std::string&>();
}

void JsonLineDecoder::assign(const nlohmann::json& value, std::int64_t& target) {
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        target = value.get<std::int64_t>();
    } else if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(INT64_MAX))
            target = static_cast<std::int64_t>(number);
    } else if (value.is_number_float()) {
        // A whole number written with a fraction or exponent (5.0, 1e3) is still a whole number.
        const double number = value.get<double>();
        constexpr double kTwoTo63 = 9223372036854775808.0;
        if (std::trunc(number) == number && number >= -kTwoTo63 && number < kTwoTo63) {
            target = static_cast<std::int64_t>(number);
        }
    }
}

}  // namespace metrovane
