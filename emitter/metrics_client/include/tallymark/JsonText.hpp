#pragma once

#include <string>
#include <string_view>

namespace tallymark::json {

// Appends `text` to `out` as a quoted JSON string in the form the ingestion service
// expects: "<", ">" and "&" as \u003c, \u003e and \u0026, U+2028 and U+2029 escaped,
// and every byte that is not part of valid UTF-8 written as \ufffd.
void appendQuoted(std::string& out, std::string_view text);

// The same escaping, returned as a new string.
std::string quoted(std::string_view text);

// Returns `text` with every byte that is not part of valid UTF-8 replaced by the
// UTF-8 form of U+FFFD, one replacement per byte.
std::string replaceInvalidUtf8(std::string_view text);

// Length of the valid UTF-8 sequence that starts at `text[pos]`, or 0 when the byte there
// does not begin one (overlong forms, surrogates and values above U+10FFFF are invalid).
std::size_t validSequenceLength(std::string_view text, std::size_t pos);

}  // namespace tallymark::json
