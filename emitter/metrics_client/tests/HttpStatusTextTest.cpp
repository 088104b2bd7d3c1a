/*
 * Checks that a status description keeps the reason phrase as sent and falls back to the standard
 * phrase when the phrase is blank.
 */
#include <gtest/gtest.h>

#include "HttpStatusText.hpp"

namespace tallymark {
namespace {

TEST(HttpStatusText, UsesTheReasonPhraseAsSentOrTheStandardOneWhenMissing) {
    struct Case {
        const char* statusLine;
        long code;
        const char* expected;
    };
    for (const Case& c : {
             // A code with no standard phrase and none sent, such as 299, gives the bare number,
             // and an empty line with code 0 gives "0".
             Case{"HTTP/1.1 201 Created\r\n", 201, "201 Created"},
             Case{"HTTP/1.1 503 Try Again Later\r\n", 503, "503 Try Again Later"},
             Case{"HTTP/1.1 404 \r\n", 404, "404 Not Found"},
             Case{"HTTP/2 500\r\n", 500, "500 Internal Server Error"},
             Case{"HTTP/1.1 299\r\n", 299, "299"},
             Case{"", 0, "0"},
         }) {
        EXPECT_EQ(httpStatusText(c.statusLine, c.code), c.expected) << c.statusLine;
    }
}

}  // namespace
}  // namespace tallymark
