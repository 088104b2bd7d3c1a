#pragma once

#include <cstddef>
#include <string>

namespace metrovane {

// Reads lines from a file descriptor. A line ends at a line feed, a carriage return just
// before it is removed, and the last line may end at the end of input. A line longer than
// the limit (line end included) is skipped whole, up to and including its line feed, and
// reported once as TooLong; no piece of it is ever returned as a line.
//
// The reader keeps what it has read ahead, so the authentication and the main loop share one
// reader over standard input and no byte is lost between them.
class LineReader {
  public:
    static constexpr std::size_t kMaxLineBytes = 65536;

    enum class Outcome { Line, TooLong, EndOfInput, ReadError };

    explicit LineReader(int fd, std::size_t maxLineBytes = kMaxLineBytes);

    // Blocks until a line, an over-long line, the end of input or a read error. After the end
    // of input a later call reads again, so a caller can poll.
    Outcome next(std::string& line);

    // The process's one reader over standard input.
    static LineReader& standardInput();

  private:
    // Reads more bytes into the buffer; returns the read(2) result.
    long fill();

    int fd_;
    std::size_t maxLineBytes_;
    std::string buffer_;
    std::size_t start_ = 0;    // first unconsumed byte of buffer_
    bool discarding_ = false;  // inside an over-long line, dropping bytes up to its line feed
};

}  // namespace metrovane
