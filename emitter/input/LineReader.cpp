/*
 * Splits a file descriptor's bytes into lines with one growing buffer. next() looks for line feeds
 * from where its last scan stopped, fill() moves unconsumed bytes to the front and appends one
 * read(2) chunk, and discarding_ carries an over-long line across calls until its line feed.
 * Consumed bytes stay in the buffer, marked by start_, until the next fill.
 */
#include "input/LineReader.hpp"

#include <unistd.h>

#include <cerrno>

namespace metrovane {

LineReader::LineReader(int fd, std::size_t maxLineBytes) : fd_(fd), maxLineBytes_(maxLineBytes) {}

LineReader& LineReader::standardInput() {
    // Static, so every caller shares the read-ahead bytes.
    static LineReader reader(STDIN_FILENO);
    return reader;
}

long LineReader::fill() {
    // Dropping consumed bytes before each read keeps the buffer from growing with every line
    // returned.
    if (start_ > 0) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::read(fd_, chunk, sizeof chunk);
        // An interrupted read is retried; any other result, including 0 at end of input, goes back
        // to the caller.
        if (got < 0 && errno == EINTR) continue;
        if (got > 0) buffer_.append(chunk, static_cast<std::size_t>(got));
        return static_cast<long>(got);
    }
}

LineReader::Outcome LineReader::next(std::string& line) {
    // Scanning resumes past bytes already searched, so a long line is not rescanned on every
    // chunk.
    std::size_t scanned = start_;
    for (;;) {
        const std::size_t feed = buffer_.find('\n', scanned);
        if (feed != std::string::npos) {
            // The length counts the line feed, so with the default limit of 65536 a line of 65535
            // bytes plus its feed still fits.
            const std::size_t length = feed + 1 - start_;
            // While discarding, the line's start was already dropped, so the bytes up to this feed
            // are the tail of an over-long line.
            if (discarding_ || length > maxLineBytes_) {
                discarding_ = false;
                start_ = feed + 1;
                return Outcome::TooLong;
            }
            line.assign(buffer_, start_, feed - start_);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            start_ = feed + 1;
            return Outcome::Line;
        }
        // No line feed yet: once the pending bytes alone pass the limit the line cannot fit,
        // so drop them now and keep memory bounded while skipping to its end.
        if (buffer_.size() - start_ > maxLineBytes_) {
            discarding_ = true;
            buffer_.clear();
            start_ = 0;
        }
        scanned = buffer_.size();
        const std::size_t offset = start_;
        const long got = fill();
        // With start_ at 10 and 50 bytes buffered, the 40 pending bytes move to offset 0, so the
        // resume point 50 becomes 40.
        scanned -= offset;  // fill() moved the unconsumed bytes to the front
        if (got > 0) continue;
        // End of input or a read error inside an over-long line still reports it once as TooLong.
        if (discarding_) {
            discarding_ = false;
            buffer_.clear();
            start_ = 0;
            return Outcome::TooLong;
        }
        if (got < 0) return Outcome::ReadError;
        // A last line without a line feed is returned whole, with no carriage return removed.
        if (buffer_.size() > start_) {
            line.assign(buffer_, start_, std::string::npos);
            buffer_.clear();
            start_ = 0;
            return Outcome::Line;
        }
        // No end state is kept, so a later call reads again.
        return Outcome::EndOfInput;
    }
}

}  // namespace metrovane
