#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "input/LineReader.hpp"

namespace metrovane {
namespace {

using Outcome = LineReader::Outcome;

// A file read through its descriptor behaves like a pipe whose writer has finished, and more
// can be appended afterwards to test polling after the end of input.
class LineReaderFile : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/metrovane-lines-XXXXXX";
        writeFd_ = ::mkstemp(pattern);
        ASSERT_GE(writeFd_, 0);
        readFd_ = ::open(pattern, O_RDONLY);
        ::unlink(pattern);
    }
    void TearDown() override {
        ::close(writeFd_);
        ::close(readFd_);
    }
    void append(const std::string& data) {
        ASSERT_EQ(::write(writeFd_, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    }
    // Every outcome until the end of input, lines as their text and others as markers.
    std::vector<std::string> drain(LineReader& reader) {
        std::vector<std::string> seen;
        for (;;) {
            std::string line;
            const Outcome outcome = reader.next(line);
            if (outcome == Outcome::EndOfInput) return seen;
            seen.push_back(outcome == Outcome::Line ? line : "<too long>");
        }
    }
    int writeFd_ = -1;
    int readFd_ = -1;
};

TEST_F(LineReaderFile, SplitsAtLineFeedsAndDropsCarriageReturnBeforeThem) {
    append("a\nb\r\n\n\rc\r\nlast\r");
    LineReader reader(readFd_);
    EXPECT_EQ(drain(reader), (std::vector<std::string>{"a", "b", "", "\rc", "last\r"}));
}

TEST_F(LineReaderFile, LimitCountsTheLineEnd) {
    const std::size_t limit = LineReader::kMaxLineBytes;
    append(std::string(limit - 1, 'x') + "\n");    // exactly the limit
    append(std::string(limit, 'y') + "\n");        // one byte over
    append(std::string(limit - 2, 'z') + "\r\n");  // the limit with CR LF
    append("next\n");
    append(std::string(limit, 'w'));  // last line, no line feed, at the limit
    LineReader reader(readFd_);
    EXPECT_EQ(drain(reader), (std::vector<std::string>{std::string(limit - 1, 'x'), "<too long>",
                                                       std::string(limit - 2, 'z'), "next",
                                                       std::string(limit, 'w')}));
}

TEST_F(LineReaderFile, HugeLineIsDroppedWholeAndNeverSplit) {
    append("{\"a\":1}\n" + std::string(300000, 'q') + "\nafter\n" + std::string(70000, 'e'));
    LineReader reader(readFd_);
    EXPECT_EQ(drain(reader),
              (std::vector<std::string>{"{\"a\":1}", "<too long>", "after", "<too long>"}));
}

TEST_F(LineReaderFile, ReadsAgainAfterTheEndOfInput) {
    append("one\n");
    LineReader reader(readFd_);
    EXPECT_EQ(drain(reader), std::vector<std::string>{"one"});
    append("two\n");
    EXPECT_EQ(drain(reader), std::vector<std::string>{"two"});
}

}  // namespace
}  // namespace metrovane
