/*
 * Exercises the in-memory pipe across two threads: byte order and end of stream, writes that block
 * until the reader has taken all their bytes, and failure once either end is closed or destroyed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "InMemoryPipe.hpp"

namespace tallymark {
namespace {

// Reads three bytes at a time so that single writes get split across reads. It stops at an error
// or at a zero-byte read, which marks the end of the stream.
std::string readAll(ByteSource& source, std::size_t pieceSize = 3) {
    std::string text;
    std::string buffer(pieceSize, '\0');
    for (;;) {
        auto read = source.read(buffer.data(), buffer.size());
        if (!read || read.value() == 0) {
            return text;
        }
        text.append(buffer.data(), read.value());
    }
}

TEST(InMemoryPipe, ReaderGetsEveryByteInOrderThenTheEndOfTheStream) {
    auto [writeEnd, readEnd] = InMemoryPipe::create();
    std::thread writer([&writeEnd = writeEnd] {
        EXPECT_TRUE(writeEnd.write("hello, ").ok());
        // An empty write must succeed and must add nothing to the stream.
        EXPECT_TRUE(writeEnd.write("").ok());
        EXPECT_TRUE(writeEnd.write("pipe\n").ok());
        writeEnd.close();
    });
    EXPECT_EQ(readAll(readEnd), "hello, pipe\n");
    writer.join();
}

TEST(InMemoryPipe, WriteReturnsOnlyOnceTheReaderHasTakenItsBytes) {
    auto [writeEnd, readEnd] = InMemoryPipe::create();
    std::atomic<bool> written{false};
    std::thread writer([&writeEnd = writeEnd, &written] {
        EXPECT_TRUE(writeEnd.write("abcdef").ok());
        written = true;
    });
    char buffer[4];
    // The reader has taken 4 of the 6 bytes, so the writer must still be blocked. The 50 ms pause
    // gives it time to finish if it wrongly returned early.
    ASSERT_EQ(readEnd.read(buffer, 4).value(), 4U);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(written.load());  // two bytes are still waiting for the reader
    ASSERT_EQ(readEnd.read(buffer, 4).value(), 2U);
    writer.join();
    EXPECT_TRUE(written.load());
}

TEST(InMemoryPipe, ClosingTheReadEndFailsABlockedWriterAndLaterWrites) {
    auto [writeEnd, readEnd] = InMemoryPipe::create();
    std::thread writer([&writeEnd = writeEnd] {
        auto result = writeEnd.write("never read");
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message(), "write on closed pipe");
        EXPECT_FALSE(writeEnd.write("again").ok());
    });
    // The pause lets the writer block in write before the read end closes, so the test covers a
    // waiting writer and not only a later one.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    readEnd.close();
    writer.join();
}

TEST(InMemoryPipe, ReadAfterCloseFailsAndAnEndDestroyedClosesIt) {
    auto [writeEnd, readEnd] = InMemoryPipe::create();
    readEnd.close();
    char buffer[1];
    EXPECT_FALSE(readEnd.read(buffer, 1).ok());

    auto pipe = InMemoryPipe::create();
    { auto dropped = std::move(pipe.first); }
    EXPECT_EQ(pipe.second.read(buffer, 1).value(), 0U);
}

}  // namespace
}  // namespace tallymark
