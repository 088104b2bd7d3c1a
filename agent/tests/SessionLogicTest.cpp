// The session's decisions without a socket: dispatch, metadata parsing and the chunk rule.
#include <gtest/gtest.h>

#include "OptionFlags.hpp"
#include "TestPattern.hpp"
#include "session/ChunkAccumulator.hpp"
#include "session/MemorySink.hpp"
#include "session/MessageDispatcher.hpp"
#include "session/MetadataParser.hpp"

using namespace PramoService::SocketCommunication;
using PramoServiceTests::optionsFor;
using Action = MessageDispatcher::Action;
using Progress = ChunkAccumulator::Progress;

namespace {

TEST(MessageDispatcher, ChoosesByTextAndOptions) {
    struct Case {
        std::string message;
        std::string flags;
        Action action;
    };
    // Messages are lowered before dispatch, so Profiling-Started arrives in lower case. "hello\n",
    // two messages run together, empty and very long texts are all ignored. After the handshake
    // ack, start wins over stop and over the heap summary ("CSO" and "CSJ" both start). "S"
    // without C, or no flags at all, gives sayBye. J alone asks for heap info.
    const Case cases[] = {
        {"HELLO", "CS", Action::answerHello},
        {"hello\n", "CS", Action::ignore},
        {"hellohandshake-success-ack", "CS", Action::ignore},
        {"handshake-success-ack", "CS", Action::requestStartProfiling},
        {"handshake-success-ack", "CO", Action::requestStopProfiling},
        {"handshake-success-ack", "CSO", Action::requestStartProfiling},
        {"handshake-success-ack", "J", Action::requestHeapInfo},
        {"handshake-success-ack", "CSJ", Action::requestStartProfiling},
        {"handshake-success-ack", "S", Action::sayBye},
        {"handshake-success-ack", "", Action::sayBye},
        {"Profiling-Started", "CS", Action::reportStarted},
        {"profiling-in-progress", "CS", Action::reportAlreadyInProgress},
        {"profiling-stopped", "CO", Action::reportStoppedAndRead},
        {"profiling-not-in-progress", "CO", Action::reportNotInProgress},
        {"profiling-stoppedprofiler-trace-metadata:trace-filename:a#trace-filesize:1", "CO",
         Action::ignore},
        {"PROFILER-TRACE-METADATA", "CO", Action::receiveTraceMetadata},
        {"js-heapinfo-metadata:js-heapinfo-size:4", "J", Action::receiveHeapMetadata},
        {std::string(1024, 'x'), "CS", Action::ignore},
        {"", "CS", Action::ignore},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            MessageDispatcher::dispatch(MessageDispatcher::toLower(c.message), optionsFor(c.flags)),
            c.action)
            << c.message << " / " << c.flags;
    }
    // Only ASCII letters change: the NUL and the byte 0xC4 pass through, and the length stays 4.
    EXPECT_EQ(MessageDispatcher::toLower(std::string("A\0Z\xC4", 4)), std::string("a\0z\xC4", 4));
}

TEST(MetadataParser, TraceAnnouncements) {
    struct Case {
        std::string message;
        bool valid;
        std::string name;
        std::int64_t size;
    };
    const std::string m = "profiler-trace-metadata";
    // From the rows: the file name runs up to '#' and may hold colons. The size takes leading
    // spaces and a sign and ignores trailing text ("  +5xyz" gives 5, "7#8" gives 7). The largest
    // int64 is accepted while 20 digits are rejected. Empty, "." and ".." names, a name with a
    // path part and a name with a NUL are rejected.
    const Case cases[] = {
        {m + ":trace-filename:cpu.trace#trace-filesize:1234", true, "cpu.trace", 1234},
        {m + " trace-filename:a:b:c#trace-filesize:  +5xyz", true, "a:b:c", 5},
        {m + "_trace-filename:n#trace-filesize:-3", true, "n", -3},
        {m + ":trace-filename:n#trace-filesize:7#8", true, "n", 7},
        {m + ":trace-filenamex:n#trace-filesize:9223372036854775807", true, "n",
         9223372036854775807},
        {m, false, "", 0},
        {m + ":", false, "", 0},
        {m + ":trace-filename:n", false, "", 0},
        {m + ":trace-filename-n#trace-filesize:1", false, "", 0},
        {m + ":trace-filename:n#trace-filesize-1", false, "", 0},
        {m + ":trace-name:n#trace-filesize:1", false, "", 0},
        {m + ":trace-filename:n#trace-size:1", false, "", 0},
        {m + ":trace-filename:../etc/passwd#trace-filesize:1", false, "", 0},
        {m + ":trace-filename:#trace-filesize:1", false, "", 0},
        {m + ":trace-filename:.#trace-filesize:1", false, "", 0},
        {m + ":trace-filename:..#trace-filesize:1", false, "", 0},
        {m + ":trace-filename:a" + std::string(1, '\0') + "b#trace-filesize:1", false, "", 0},
        {m + ":trace-filename:n#trace-filesize:", false, "", 0},
        {m + ":trace-filename:n#trace-filesize:x1", false, "", 0},
        {m + ":trace-filename:n#trace-filesize:99999999999999999999", false, "", 0},
        {"something else", false, "", 0},
    };
    for (const auto& c : cases) {
        // Capturing per case checks that each rejection prints exactly the one corruption line and
        // that a success prints nothing.
        testing::internal::CaptureStderr();
        const auto parsed = MetadataParser::parseTraceFileMetadata(c.message);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(parsed.has_value(), c.valid) << c.message;
        if (c.valid) {
            EXPECT_EQ(parsed->fileName, c.name);
            EXPECT_EQ(parsed->fileSize, c.size);
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(err, "PramoService: CPU Trace file metadata is corrupted\n") << c.message;
        }
    }
}

TEST(MetadataParser, HeapAnnouncements) {
    struct Case {
        std::string message;
        bool valid;
        std::int64_t size;
    };
    const std::string m = "js-heapinfo-metadata";
    // The size follows the same number rules: a space before it is allowed, a negative value
    // passes the parser, and a value too large for int64 is rejected.
    const Case cases[] = {
        {m + ":js-heapinfo-size:42", true, 42},
        {m + "_js-heapinfo-size: 0", true, 0},
        {m + ":js-heapinfo-sizeabc:-1", true, -1},
        {m, false, 0},
        {m + ":", false, 0},
        {m + ":js-heapinfo-size", false, 0},
        {m + ":js-heapinfo-size:", false, 0},
        {m + ":js-heapinfo-size:abc", false, 0},
        {m + ":heap-size:3", false, 0},
        {m + ":js-heapinfo-size:99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const auto parsed = MetadataParser::parseJavaScriptHeapInfoMetadata(c.message);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(parsed.has_value(), c.valid) << c.message;
        if (c.valid) {
            EXPECT_EQ(parsed->size, c.size);
        } else {
            EXPECT_EQ(err, "PramoService: JavaScript HeapInfo metadata is corrupted\n")
                << c.message;
        }
    }
}

TEST(ChunkAccumulator, MarkerAndCountRules) {
    // The data is a fixed 100-byte pattern, so stored bytes can be compared exactly.
    const std::string marker(ChunkAccumulator::endMarker);
    const std::string data = PramoServiceTests::patternBytes(100);
    struct Case {
        const char* what;
        std::int64_t size;
        std::vector<std::string> chunks;
        std::vector<Progress> progress;
        std::string stored;
        std::int64_t count;
    };
    // From the rows: completion needs the count to reach the announced size exactly, with a final
    // end marker not stored. Any count past the size is overrun, and a negative size overruns on
    // the first byte. An earlier marker stays in the data; with two markers the count is 123, not
    // 100. A marker split across reads is stored as data. In the newline case the byte after the
    // marker is counted, giving 101, but not stored.
    const Case cases[] = {
        {"marker alone, size 0", 0, {marker}, {Progress::complete}, "", 0},
        {"exact data, no marker",
         100,
         {data.substr(0, 60), data.substr(60)},
         {Progress::needMore, Progress::complete},
         data,
         100},
        {"marker with the last data",
         100,
         {data.substr(0, 60), data.substr(60) + marker},
         {Progress::needMore, Progress::complete},
         data,
         100},
        {"newline behind the marker", 100, {data + marker + "\n"}, {Progress::overrun}, data, 101},
        {"marker split over two reads",
         100,
         {data + marker.substr(0, 10)},
         {Progress::overrun},
         data + marker.substr(0, 10),
         110},
        {"more data than announced", 50, {data}, {Progress::overrun}, data, 100},
        {"negative size", -1, {"x"}, {Progress::overrun}, "x", 1},
        {"last marker wins",
         100,
         {data.substr(0, 10) + marker + data.substr(10) + marker},
         {Progress::overrun},
         data.substr(0, 10) + marker + data.substr(10),
         123},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh sink, so stored text never carries over between cases.
        auto sink = std::make_shared<MemorySink>();
        ChunkAccumulator accumulator(sink, c.size);
        for (std::size_t i = 0; i < c.chunks.size(); ++i) {
            // progress holds one expected result per chunk, in the same order.
            EXPECT_EQ(accumulator.accept(c.chunks[i]), c.progress[i]) << c.what;
        }
        EXPECT_EQ(sink->getText(), c.stored) << c.what;
        EXPECT_EQ(accumulator.getReceived(), c.count) << c.what;
    }
}

}  // namespace
