// The data jobs end to end: trace file into /tmp and heap summary, with their failure tables.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "AgentHarness.hpp"
#include "TestPattern.hpp"
#include "utils/FileDescriptor.hpp"

using namespace PramoServiceTests;

namespace {

// Sent right after the data to end a transfer; with a trace size of 0 it may come alone, while for
// a heap summary of size 0 it fails (see HeapSummary.Failures).
const std::string marker = "profiler-trace-data-end";
// The agent's whole standard error when a stalled transfer is ended; it goes with exit status 2,
// as the stalled case below expects.
const std::string deadlineError =
    "PramoService: checkDeadline() - Closing connection since the deadline to complete operation "
    "has expired\n\n";
// "settle" waits until the agent has read what was sent, so the next message is a read of its
// own rather than glued to this one.
const std::vector<std::string> stopHandshake{"send:hello",
                                             "expect:hello",
                                             "send:handshake-success-ack",
                                             "expect:stop-profiling",
                                             "send:profiling-stopped",
                                             "settle"};
const std::vector<std::string> heapHandshake{
    "send:hello", "expect:hello", "send:handshake-success-ack", "expect:get-js-heapinfo"};

// Puts `first` in front of `rest`: after({"a", "b"}, {"c"}) gives {"a", "b", "c"}. `rest` is taken
// by value so the insert works on its own copy.
std::vector<std::string> after(const std::vector<std::string>& first,
                               std::vector<std::string> rest) {
    rest.insert(rest.begin(), first.begin(), first.end());
    return rest;
}

// A trace file name of this test process, removed again at the end of the test.
class TraceFile {
  public:
    // The process id keeps names of test processes running at the same time apart, and the tag
    // keeps files of one test apart: pid 4242 and tag "ok0" give "pramo-4242-ok0.trace".
    explicit TraceFile(const std::string& tag)
        : name_("pramo-" + std::to_string(::getpid()) + "-" + tag + ".trace") {}
    // Runs even when an expectation failed. std::filesystem::remove removes a planted symlink or
    // FIFO itself, not what a link points to.
    ~TraceFile() { std::filesystem::remove(getPath()); }
    const std::string& getName() const { return name_; }
    std::string getPath() const { return "/tmp/" + name_; }
    std::string announce(std::int64_t size, const std::string& spelledName = "") const {
        return "send:profiler-trace-metadata:trace-filename:" +
               (spelledName.empty() ? name_ : spelledName) +
               "#trace-filesize:" + std::to_string(size);
    }

  private:
    std::string name_;
};

// The agent's whole standard error for a failed trace transfer, naming the full path under /tmp.
std::string traceFailure(const std::string& path) {
    return "PramoService: Error receiving and processing CPU trace file\nPramoService: Trace file "
           "path: " +
           path + "\n";
}

TEST(TraceTransfer, SuccessfulTransfers) {
    struct Case {
        const char* what;
        std::size_t size;
        std::vector<std::string> dataSteps;
    };
    const Case cases[] = {
        {"marker with the last data", 5000, {"data:4500", "settle", "datasuffix:500:" + marker}},
        {"exact data, no marker", 3000, {"data:3000"}},
        {"size 0, marker alone", 0, {"send:" + marker}},
        {"one byte", 1, {"datasuffix:1:" + marker}},
        // Far more chunks than are taken in one turn of the event loop, all there at once.
        {"300 KiB in one write", 307200, {"prepare:307200", "whole"}},
    };
    // Gives each case a trace file of its own, so a file left by one case cannot satisfy the next.
    int index = 0;
    for (const auto& c : cases) {
        const TraceFile trace("ok" + std::to_string(index++));
        auto steps = after(stopHandshake, {trace.announce(static_cast<std::int64_t>(c.size)),
                                           "expect:ack-profiler-trace-metadata"});
        steps.insert(steps.end(), c.dataSteps.begin(), c.dataSteps.end());
        steps.push_back("expect:profiler-trace-file-received");
        const auto run = runJob({{"-C", "-O"}, steps});
        EXPECT_EQ(run.agent.exitStatus, 0) << c.what;
        EXPECT_EQ(run.agent.out,
                  "PramoService: Profiling stopped\nPramoService: Profile trace dumped to : " +
                      trace.getPath() + "\n")
            << c.what;
        EXPECT_EQ(run.agent.err, "") << c.what;
        EXPECT_EQ(run.reportValue("done"), "yes") << c.what << run.app.out;
        EXPECT_TRUE(readFile(trace.getPath()) == patternBytes(c.size)) << c.what;
    }
}

TEST(TraceTransfer, CapitalNameIsStoredInLowerCaseAndOldFileTruncated) {
    const TraceFile trace("caps");
    // Planting 10000 bytes first means a file that was not truncated would keep bytes past the 700
    // sent.
    writeFile(trace.getPath(), std::string(10000, 'o'));
    // Only letters change; the digits of the process id and the punctuation stay, so the agent
    // must lower-case the name to reach getPath(), which is all lower case.
    std::string shouted = trace.getName();
    for (char& letter : shouted)
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    const auto run = runJob(
        {{"-C", "-O", "-V"},
         after(stopHandshake,
               {"send:PROFILER-TRACE-METADATA:TRACE-FILENAME:" + shouted + "#TRACE-FILESIZE:700",
                "expect:ack-profiler-trace-metadata", "datasuffix:700:" + marker,
                "expect:profiler-trace-file-received"})});
    EXPECT_EQ(run.agent.exitStatus, 0);
    EXPECT_TRUE(run.agent.out.ends_with("Profile trace dumped to : " + trace.getPath() + "\n"))
        << run.agent.out;
    EXPECT_TRUE(readFile(trace.getPath()) == patternBytes(700));
    // These lines appear only with the "-V" option given to this job.
    EXPECT_NE(run.agent.out.find("PramoService: Received CPU Trace file metadata\n"),
              std::string::npos);
    EXPECT_NE(run.agent.out.find("PramoService: Data received so far: 700 Total file size: 700\n"),
              std::string::npos)
        << run.agent.out;
}

// Each case expects the failure lines, an agent that closes without sending more, and the bytes
// left in the file. With the split marker, settle makes "profiler-trace" and "-data-end" separate
// reads, so the file keeps 500 pattern bytes plus the 14-byte marker half.
TEST(TraceTransfer, FailedChecks) {
    struct Case {
        const char* what;
        std::int64_t size;
        std::vector<std::string> dataSteps;
        std::string stored;
    };
    const Case cases[] = {
        {"marker split over two reads",
         500,
         {"datasuffix:500:profiler-trace", "settle", "send:-data-end"},
         patternBytes(500) + "profiler-trace"},
        {"newline behind the marker", 500, {"datasuffix:500:" + marker + "\\n"}, patternBytes(500)},
        {"more data than announced", 300, {"data:600"}, patternBytes(600)},
        {"negative size", -4, {"data:10"}, patternBytes(10)},
    };
    int index = 0;
    for (const auto& c : cases) {
        const TraceFile trace("bad" + std::to_string(index++));
        auto steps =
            after(stopHandshake, {trace.announce(c.size), "expect:ack-profiler-trace-metadata"});
        steps.insert(steps.end(), c.dataSteps.begin(), c.dataSteps.end());
        // "drained" is what came before the agent closed or 30 s passed; an empty value means the
        // agent sent nothing after the acknowledgement.
        steps.push_back("drain");
        const auto run = runJob({{"-C", "-O"}, steps});
        EXPECT_EQ(run.agent.exitStatus, 0) << c.what;
        EXPECT_EQ(run.agent.out, "PramoService: Profiling stopped\n") << c.what;
        EXPECT_EQ(run.agent.err, traceFailure(trace.getPath())) << c.what;
        EXPECT_EQ(run.reportValue("drained"), "") << c.what;
        EXPECT_TRUE(readFile(trace.getPath()) == c.stored) << c.what;
    }
}

// The trace path is planted as a symlink to a file in a private folder; the transfer must fail,
// leave the victim's 8 bytes as they were and leave the link in place.
TEST(TraceTransfer, PlantedSymlinkIsNotFollowed) {
    const TraceFile trace("link");
    const testkit::TemporaryFolder folder("pramo-test");
    const std::string victim = folder / "victim";
    writeFile(victim, "precious");
    ASSERT_EQ(::symlink(victim.c_str(), trace.getPath().c_str()), 0);
    const auto run =
        runJob({{"-C", "-O"},
                after(stopHandshake, {trace.announce(8), "expect:ack-profiler-trace-metadata",
                                      "datasuffix:8:" + marker, "drain"})});
    EXPECT_EQ(run.agent.exitStatus, 0);
    EXPECT_EQ(run.agent.err, traceFailure(trace.getPath()));
    EXPECT_EQ(readFile(victim), "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(trace.getPath()));
}

// A FIFO at the trace path fails the transfer with the usual lines, whether or not some
// process holds its read end; no byte goes into it and nothing blocks.
TEST(TraceTransfer, PlantedFifoFailsTheTransferInsteadOfBlocking) {
    // Without a reader the FIFO has no read end at all; with one, this test holds the read end
    // open, without blocking, for the whole job.
    for (const bool heldOpen : {false, true}) {
        const TraceFile trace(heldOpen ? "fifo-read" : "fifo");
        ASSERT_EQ(::mkfifo(trace.getPath().c_str(), 0600), 0);
        // Holds -1 when no read end is opened.
        const PramoService::Utils::FileDescriptor reader(
            heldOpen ? ::open(trace.getPath().c_str(), O_RDONLY | O_NONBLOCK) : -1);
        const auto run =
            runJob({{"-C", "-O"},
                    after(stopHandshake, {trace.announce(8), "expect:ack-profiler-trace-metadata",
                                          "datasuffix:8:" + marker, "drain"})});
        EXPECT_EQ(run.agent.exitStatus, 0) << heldOpen;
        EXPECT_EQ(run.agent.err, traceFailure(trace.getPath())) << heldOpen;
        EXPECT_EQ(run.reportValue("drained"), "") << heldOpen;
        if (heldOpen) {
            char byte = 0;
            // A read of 0 (no writer) or -1 (no data yet) both show that no byte reached the FIFO.
            EXPECT_LE(::read(reader.get(), &byte, 1), 0);
        }
    }
}

TEST(TraceTransfer, CorruptedAnnouncementsEndTheJobWithoutAnAcknowledgement) {
    const std::string announce = "send:profiler-trace-metadata:";
    const std::vector<std::string> announcements{
        "send:profiler-trace-metadata",
        announce + "trace-filename:x.trace",
        announce + "trace-filename:../x.trace#trace-filesize:1",
        announce + "trace-filename:#trace-filesize:1",
        announce + "trace-filename:..#trace-filesize:1",
        announce + "trace-filename:x.trace#trace-filesize:lots",
        announce + "trace-name:x.trace#trace-filesize:1",
    };
    for (const auto& announcement : announcements) {
        const auto run = runJob({{"-C", "-O"}, after(stopHandshake, {announcement, "drain"})});
        EXPECT_EQ(run.agent.exitStatus, 0) << announcement;
        EXPECT_EQ(run.agent.err, "PramoService: CPU Trace file metadata is corrupted\n")
            << announcement;
        EXPECT_EQ(run.reportValue("drained"), "") << announcement;
    }
}

// The job deadline follows a transfer that keeps making progress, and ends one that stalls.
TEST(TraceTransfer, SlowTransferSucceedsAndStalledOneIsEnded) {
    // 7000 bytes go in writes of 1000, one second apart, about 6 s in all; the job must still
    // finish because each write counts as progress.
    const TraceFile slow("slow");
    auto run = runJob(
        {{"-C", "-O"},
         after(stopHandshake, {slow.announce(7000), "expect:ack-profiler-trace-metadata",
                               "throttle:7000:1000:1000", "expect:profiler-trace-file-received"})});
    EXPECT_EQ(run.agent.exitStatus, 0) << run.agent.err;
    EXPECT_TRUE(readFile(slow.getPath()) == patternBytes(7000));
    EXPECT_EQ(run.reportValue("done"), "yes") << run.app.out;

    // Only 2000 of the 7000 announced bytes are sent, then drain keeps the connection open and
    // silent until the agent gives up.
    const TraceFile stalled("stall");
    run =
        runJob({{"-C", "-O"},
                after(stopHandshake, {stalled.announce(7000), "expect:ack-profiler-trace-metadata",
                                      "data:2000", "drain"})});
    EXPECT_EQ(run.agent.exitStatus, 2);
    EXPECT_EQ(run.agent.err, deadlineError);
}

TEST(HeapSummary, PrintedWholeAfterTheAcknowledgement) {
    const std::string summary =
        "{\"used\":12,\\0\"total\":99}\\nsecond line";  // as the stand-in spells it
    // The length is given because the NUL would end a C-string: 11 + 1 + 11 + 1 + 11 = 35 bytes.
    const std::string decoded("{\"used\":12,\0\"total\":99}\nsecond line", 35);
    const std::size_t size = decoded.size();
    const auto run = runJob(
        {{"-M", "-J"},
         after(heapHandshake, {"send:js-heapinfo-metadata:js-heapinfo-size:" + std::to_string(size),
                               "expect:js-heapinfo-metadata-ack", "send:" + summary + marker,
                               "expect:js-heapinfo-received"})});
    EXPECT_EQ(run.agent.exitStatus, 0);
    EXPECT_EQ(run.agent.out, "PramoService: JavaScript HeapInfo: " + decoded + "\n");
    EXPECT_EQ(run.agent.err, "");
    EXPECT_EQ(run.reportValue("done"), "yes") << run.app.out;
}

TEST(HeapSummary, WithoutMarkerEndsAtTheAnnouncedSize) {
    // Upper-case keywords, a space in place of the first colon and a "+" sign are all accepted;
    // with no marker the 1500th byte ends the summary.
    const auto run =
        runJob({{"-M", "-J"},
                after(heapHandshake, {"send:JS-HEAPINFO-METADATA JS-HEAPINFO-SIZE:+1500",
                                      "expect:js-heapinfo-metadata-ack", "data:1500",
                                      "expect:js-heapinfo-received"})});
    EXPECT_EQ(run.agent.exitStatus, 0);
    EXPECT_TRUE(run.agent.out == "PramoService: JavaScript HeapInfo: " + patternBytes(1500) + "\n");
}

// The first two cases fail after the metadata was acknowledged; the last three fail on the
// announcement itself, so no acknowledgement is expected before draining.
TEST(HeapSummary, Failures) {
    const std::string heapFailure =
        "PramoService: Error receiving and processing JavaScript HeapInfo data\n";
    const std::string corrupted = "PramoService: JavaScript HeapInfo metadata is corrupted\n";
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        std::string err;
    };
    const Case cases[] = {
        {"size 0 with the marker alone",
         {"send:js-heapinfo-metadata:js-heapinfo-size:0", "expect:js-heapinfo-metadata-ack",
          "send:" + marker, "drain"},
         heapFailure},
        {"newline behind the marker",
         {"send:js-heapinfo-metadata:js-heapinfo-size:3", "expect:js-heapinfo-metadata-ack",
          "send:abc" + marker + "\\n", "drain"},
         heapFailure},
        {"keyword alone", {"send:js-heapinfo-metadata", "drain"}, corrupted},
        {"size key without colon",
         {"send:js-heapinfo-metadata:js-heapinfo-size", "drain"},
         corrupted},
        {"size not a number",
         {"send:js-heapinfo-metadata:js-heapinfo-size:many", "drain"},
         corrupted},
    };
    for (const auto& c : cases) {
        const auto run = runJob({{"-M", "-J"}, after(heapHandshake, c.steps)});
        EXPECT_EQ(run.agent.exitStatus, 0) << c.what;
        // No failure case prints any part of the summary to standard output.
        EXPECT_EQ(run.agent.out, "") << c.what;
        EXPECT_EQ(run.agent.err, c.err) << c.what;
        EXPECT_EQ(run.reportValue("drained"), "") << c.what;
    }
}

}  // namespace
