#include "input/PreparedJsonLine.hpp"

#include <optional>

#include "input/JsonNumber.hpp"
#include "tallymark/JsonText.hpp"

namespace metrovane {
namespace {

std::optional<unsigned> hexUnit(std::string_view text, std::size_t pos) {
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

bool isNumberCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Copies the string that opens at `text[open]` to `out`, the escape of half a surrogate pair
// rewritten as \ufffd, and returns the position after its closing quote.
std::size_t copyString(std::string_view text, std::size_t open, std::string& out) {
    out += '"';
    std::size_t i = open + 1;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            out += c;
            return i + 1;
        }
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            ++i;
            continue;
        }
        if (text[i + 1] != 'u') {  // an escaped character, possibly a quote or a backslash
            out.append(text.substr(i, 2));
            i += 2;
            continue;
        }
        const std::optional<unsigned> unit = hexUnit(text, i + 2);
        if (!unit) {
            out.append(text.substr(i, 2));
            i += 2;
            continue;
        }
        if (isHighSurrogate(*unit) && text.substr(i + 6, 2) == "\\u") {
            const std::optional<unsigned> low = hexUnit(text, i + 8);
            if (low && isLowSurrogate(*low)) {
                out.append(text.substr(i, 12));  // a whole pair
                i += 12;
                continue;
            }
        }
        if (isHighSurrogate(*unit) || isLowSurrogate(*unit)) {
            out += "\\ufffd";
        } else {
            out.append(text.substr(i, 6));
        }
        i += 6;
    }
    return i;
}

}  // namespace

PreparedJsonLine PreparedJsonLine::from(std::string_view line) {
    const std::string text = tallymark::json::replaceInvalidUtf8(line);
    PreparedJsonLine prepared;
    prepared.text.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            i = copyString(text, i, prepared.text);
            continue;
        }
        if (c != '-' && !(c >= '0' && c <= '9')) {
            prepared.text += c;
            ++i;
            continue;
        }
        // Outside strings, a run of these characters is one number or no valid JSON at all;
        // the latter is left as it is for the parser to refuse.
        std::size_t end = i;
        while (end < text.size() && isNumberCharacter(text[end])) ++end;
        const std::string_view run = std::string_view(text).substr(i, end - i);
        if (JsonNumber::isNumber(run)) {
            prepared.text += std::to_string(prepared.numbers.size());
            prepared.numbers.emplace_back(run);
        } else {
            prepared.text.append(run);
        }
        i = end;
    }
    return prepared;
}

}  // namespace metrovane
