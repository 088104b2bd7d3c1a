/*
 * Checks where each logger call writes and how its line is formed, by capturing stdout and stderr
 * around the calls. Info and warn reach stdout only from a verbose instance. The static error and
 * result calls go to stderr and stdout respectively. Each line gets the program prefix once and a
 * newline.
 */
#include <gtest/gtest.h>

#include <utility>

#include "cli/Log.hpp"

using PramoService::Logger::Log;

namespace {

// Captures what a call writes to the standard output and error descriptors.
struct Captured {
    std::string out;
    std::string err;
};

template <typename Call>
Captured capture(Call call) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    call();
    // Stdout's capture is taken into a local first, so it is ended before stderr's.
    std::string out = testing::internal::GetCapturedStdout();
    return {std::move(out), testing::internal::GetCapturedStderr()};
}

TEST(Log, VerboseSwitchDecidesInfoAndWarnOnly) {
    const Log quiet(false);
    const Log verbose(true);
    auto lines = capture([&] {
        quiet.info("i");
        quiet.warn("w");
        Log::error("e");
        Log::result("r");
    });
    EXPECT_EQ(lines.out, "PramoService: r\n");
    EXPECT_EQ(lines.err, "PramoService: e\n");
    lines = capture([&] {
        verbose.info("i");
        verbose.warn("w");
    });
    EXPECT_EQ(lines.out, "PramoService: i\nPramoService: w\n");
    EXPECT_EQ(lines.err, "");
}

TEST(Log, PrefixIsWrittenOnceAndBytesPassUnchanged) {
    struct Case {
        std::string message;
        std::string line;
    };
    // The prefix is added even to a message that already begins with it, and an embedded NUL
    // reaches the output, which a NUL-terminated write would cut short.
    const Case cases[] = {
        {"PramoService: already", "PramoService: already\n"},
        {"text PramoService: later", "PramoService: text PramoService: later\n"},
        {"", "PramoService: \n"},
        {"ends in newline\n", "PramoService: ends in newline\n\n"},
        {std::string("zero\0byte", 9), std::string("PramoService: zero\0byte\n", 24)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(capture([&] { Log::result(c.message); }).out, c.line);
    }
}

TEST(Log, StringFormatMeasuresBeforeWriting) {
    // 10000 bytes is far larger than a small fixed buffer, so a formatter that wrote before
    // measuring would truncate.
    const std::string big(10000, 'x');
    EXPECT_EQ(Log::StringFormat("%s%s", big.c_str(), "!"), big + "!");
    EXPECT_EQ(Log::StringFormat("%s", ""), "");
    EXPECT_EQ(Log::StringFormat("pid %d on port %d", 12, 9091), "pid 12 on port 9091");
}

}  // namespace
