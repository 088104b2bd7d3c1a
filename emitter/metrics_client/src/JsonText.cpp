#include "tallymark/JsonText.hpp"

#include <array>

namespace tallymark::json {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

unsigned char byteAt(std::string_view text, std::size_t pos) {
    return static_cast<unsigned char>(text[pos]);
}

bool isContinuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

void appendUnicodeEscape(std::string& out, unsigned codePoint) {
    static constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                  '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += kHex[(codePoint >> shift) & 0xFU];
    }
}

}  // namespace

std::size_t validSequenceLength(std::string_view text, std::size_t pos) {
    // The caller must keep pos below text.size(); the byte is read unchecked.
    const unsigned char lead = byteAt(text, pos);
    if (lead < 0x80U) {
        return 1;
    }
    std::size_t length = 0;
    // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
    unsigned char secondMin = 0x80U;
    unsigned char secondMax = 0xBFU;
    if (lead >= 0xC2U && lead <= 0xDFU) {
        length = 2;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
        length = 3;
        if (lead == 0xE0U) secondMin = 0xA0U;
        if (lead == 0xEDU) secondMax = 0x9FU;
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
        length = 4;
        if (lead == 0xF0U) secondMin = 0x90U;
        if (lead == 0xF4U) secondMax = 0x8FU;
    } else {
        // Continuation bytes, 0xC0, 0xC1 and 0xF5 and above never start a sequence.
        return 0;
    }
    // A sequence cut off by the end of the text is invalid.
    if (pos + length > text.size()) {
        return 0;
    }
    const unsigned char second = byteAt(text, pos + 1);
    // For example 0xE0 0x80 0x80 is an overlong form of U+0000 and is refused here, as is 0xED
    // 0xA0 0x80, a surrogate.
    if (second < secondMin || second > secondMax) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(byteAt(text, pos + i))) {
            return 0;
        }
    }
    return length;
}

void appendQuoted(std::string& out, std::string_view text) {
    // Only a lower bound: escapes make the output longer than the input.
    out.reserve(out.size() + text.size() + 2);
    out += '"';
    std::size_t pos = 0;
    while (pos < text.size()) {
        const unsigned char byte = byteAt(text, pos);
        if (byte >= 0x80U) {
            const std::size_t length = validSequenceLength(text, pos);
            if (length == 0) {
                out += "\\ufffd";
                ++pos;
            } else if (length == 3 && byte == 0xE2U && byteAt(text, pos + 1) == 0x80U &&
                       (byteAt(text, pos + 2) == 0xA8U || byteAt(text, pos + 2) == 0xA9U)) {
                out += byteAt(text, pos + 2) == 0xA8U ? "\\u2028" : "\\u2029";
                pos += 3;
            } else {
                out.append(text.substr(pos, length));
                pos += length;
            }
            continue;
        }
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '<':
            case '>':
            case '&':
                appendUnicodeEscape(out, byte);
                break;
            default:
                if (byte < 0x20U) {
                    appendUnicodeEscape(out, byte);
                } else {
                    out += static_cast<char>(byte);
                }
        }
        ++pos;
    }
    out += '"';
}

std::string quoted(std::string_view text) {
    std::string out;
    appendQuoted(out, text);
    return out;
}

std::string replaceInvalidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t length = validSequenceLength(text, pos);
        if (length == 0) {
            // Each bad byte grows to three bytes, so the output can be up to three times the
            // input.
            out += kReplacementCharacter;
            ++pos;
        } else {
            out.append(text.substr(pos, length));
            pos += length;
        }
    }
    return out;
}

}  // namespace tallymark::json
