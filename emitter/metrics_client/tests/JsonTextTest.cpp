#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tallymark/JsonText.hpp"

namespace tallymark::json {
namespace {

struct EscapeCase {
    const char* name;
    std::string input;
    std::string expected;  // the quoted JSON text
};

// gtest calls this PrintTo to show a failing parameter, so a failure report shows the case name
// rather than the raw input bytes.
void PrintTo(const EscapeCase& escapeCase, std::ostream* os) { *os << escapeCase.name; }

class JsonTextEscaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonTextEscaping, WritesTheExpectedQuotedText) {
    EXPECT_EQ(tallymark::json::quoted(GetParam().input), GetParam().expected);
}

// The embedded \0 case builds its std::string with an explicit length of 5, as a plain literal
// would stop at the zero. The last lambda gives each case its name as the test's suffix, so every
// name must be unique and a valid identifier. In the last case the bytes after a cut sequence
// start a valid one, and the expected text shows that the valid bytes are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonTextEscaping,
    ::testing::Values(
        EscapeCase{"plain", "plain text", R"("plain text")"}, EscapeCase{"empty", "", R"("")"},
        EscapeCase{"html", "<a href=x>&amp;</a>",
                   R"("\u003ca href=x\u003e\u0026amp;\u003c/a\u003e")"},
        EscapeCase{"quoteAndBackslash", "say \"hi\" \\o/", R"("say \"hi\" \\o/")"},
        EscapeCase{"namedControls", "\n\r\t\b\f", R"("\n\r\t\b\f")"},
        EscapeCase{"otherControls", std::string("a\0b\x01\x1f", 5), R"("a\u0000b\u0001\u001f")"},
        EscapeCase{"deleteIsLiteral", "\x7f", "\"\x7f\""},
        EscapeCase{"validMultiByte", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
                   "\"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
        EscapeCase{"lineAndParagraphSeparators",
                   "a\xE2\x80\xA8"
                   "b\xE2\x80\xA9",
                   R"("a\u2028b\u2029")"},
        EscapeCase{"strayByte", "\xFF", R"("\ufffd")"},
        EscapeCase{"loneContinuation", "\x80x", R"("\ufffdx")"},
        EscapeCase{"overlongSlash", "\xC0\xAF", R"("\ufffd\ufffd")"},
        EscapeCase{"overlongThreeByte", "\xE0\x80\xAF", R"("\ufffd\ufffd\ufffd")"},
        EscapeCase{"surrogate", "\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
        EscapeCase{"aboveUnicodeRange", "\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
        EscapeCase{"cutAtTheEnd", "ab\xE2\x82", R"("ab\ufffd\ufffd")"},
        EscapeCase{"cutBeforeAscii", "\xE2\x82x", R"("\ufffd\ufffdx")"},
        EscapeCase{"cutFourByteBeforeValid", "\xF0\x9F\xC3\xA9", "\"\\ufffd\\ufffd\xC3\xA9\""}),
    [](const ::testing::TestParamInfo<EscapeCase>& testCase) { return testCase.param.name; });

// appendQuoted adds to the end of out rather than replacing it, so a caller can build a larger
// JSON document in place.
TEST(JsonText, AppendQuotedKeepsWhatIsAlreadyThere) {
    std::string out = "{\"k\":";
    appendQuoted(out, "<");
    EXPECT_EQ(out, R"({"k":"\u003c")");
}

TEST(JsonText, ReplaceInvalidUtf8WritesOneReplacementPerBadByte) {
    EXPECT_EQ(replaceInvalidUtf8("ok\xE2\x82"), "ok\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(replaceInvalidUtf8("\xC3\xA9"), "\xC3\xA9");
}

}  // namespace
}  // namespace tallymark::json
