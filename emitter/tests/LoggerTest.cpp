#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "log/Logger.hpp"

namespace metrovane {
namespace {

// One formatLine input and the exact text it must yield, trailing newline included.
struct LineCase {
    LogLevel level;
    std::string message;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string expected;
};

TEST(LoggerFormat, LinesMatchTheEmitterLayout) {
    const std::vector<LineCase> cases = {
        {LogLevel::Info, "Starting telemetry service!", {}, "Starting telemetry service!\n"},
        {LogLevel::Debug,
         "Received metrics payload.",
         {{"payload", "{}"}},
         "Received metrics payload.\t{\"payload\": \"{}\"}\n"},
        {LogLevel::Warn, "careful", {}, "WARN\tcareful\n"},
        {LogLevel::Error,
         "Failed to emit telemetry.",
         {{"error", "HTTP \"500\" <x>"}},
         "ERROR\tFailed to emit telemetry.\t{\"error\": \"HTTP \\\"500\\\" \\u003cx\\u003e\"}\n"},
        {LogLevel::Error,
         "two",
         {{"a", "1"}, {"b", "2"}},
         "ERROR\ttwo\t{\"a\": \"1\", \"b\": \"2\"}\n"},
        {LogLevel::Fatal, "Failed to start.", {}, "FATAL\tFailed to start.\n"},
    };
    for (const LineCase& c : cases) {
        std::string line;
        // Cases hold zero, one or two fields, and each count is spelled as its own braced list for
        // formatLine.
        if (c.fields.empty()) {
            line = Logger::formatLine(c.level, c.message, {});
        } else if (c.fields.size() == 1) {
            line =
                Logger::formatLine(c.level, c.message, {{c.fields[0].first, c.fields[0].second}});
        } else {
            line = Logger::formatLine(
                c.level, c.message,
                {{c.fields[0].first, c.fields[0].second}, {c.fields[1].first, c.fields[1].second}});
        }
        // Streaming the message names the failing case in the test output.
        EXPECT_EQ(line, c.expected) << c.message;
    }
}

// mkstemp creates the file and its descriptor is closed at once, so only a unique name is kept;
// the logger opens the path itself.
class LoggerFile : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/metrovane-logger-XXXXXX";
        const int fd = ::mkstemp(pattern);
        ASSERT_GE(fd, 0);
        ::close(fd);
        path_ = pattern;
    }
    void TearDown() override { ::unlink(path_.c_str()); }
    std::string contents() const {
        std::ifstream file(path_);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::string path_;
};

TEST_F(LoggerFile, ExtraPathGetsEveryLineAtOrAboveTheLevel) {
    // At Info level the debug call below leaves nothing in the file, while the info and error
    // lines appear in call order.
    const auto logger = CreateLogger(LogLevel::Info, {path_});
    logger->debug("hidden", {{"payload", "x"}});
    logger->info("shown");
    logger->error("Failed to emit telemetry.", {{"error", "boom"}});
    EXPECT_EQ(contents(), "shown\nERROR\tFailed to emit telemetry.\t{\"error\": \"boom\"}\n");
}

TEST_F(LoggerFile, FatalWritesItsLineThenExitsWithOne) {
    // EXPECT_EXIT runs fatal in a child process; because the parent then finds the line in the
    // file, the line was written before the exit. The empty pattern accepts any stderr text.
    EXPECT_EXIT(CreateLogger(LogLevel::Info, {path_})->fatal("gone"), ::testing::ExitedWithCode(1),
                "");
    EXPECT_EQ(contents(), "FATAL\tgone\n");
}

}  // namespace
}  // namespace metrovane
