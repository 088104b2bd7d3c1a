/*
 * Checks ChildProcess against real shell tools: captured output, error and exit status; input
 * larger than a pipe sent to a child that echoes it; bounded waits on a long-running child; and
 * cleanup by the destructor. It also checks that TemporaryFolder creates an empty folder and
 * removes it.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "testkit/ChildProcess.hpp"
#include "testkit/TemporaryFolder.hpp"

namespace testkit {
namespace {

using std::chrono::milliseconds;

// Signal 0 only checks that the pid exists and can be signalled.
bool isRunning(pid_t pid) { return ::kill(pid, 0) == 0; }

TEST(ChildProcessTest, CollectsBothStreamsTheExitStatusAndTheEnvironment) {
    ChildProcess child({.arguments = {"sh", "-c", "echo \"out $GREETING\"; echo err >&2; exit 3"},
                        .environment = {{"GREETING", "hello"}}});
    const auto result = child.finish();
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_EQ(result.out, "out hello\n");
    EXPECT_EQ(result.err, "err\n");
}

TEST(ChildProcessTest, InputLargerThanAPipeReachesAChildThatEchoesItBack) {
    ChildProcess child({.arguments = {"cat"}, .inputPipe = true});
    // 1 MiB is more than a pipe holds, so write() must collect cat's output while cat waits for
    // more input.
    const std::string bytes(1 << 20, 'x');
    child.write(bytes);
    child.closeInput();
    EXPECT_EQ(child.finish().out.size(), bytes.size());
}

TEST(ChildProcessTest, WaitsAreBoundedAndNameWhatWasFound) {
    ChildProcess child({.arguments = {"sh", "-c", "echo 'port: 4242'; sleep 30"}});
    EXPECT_EQ(child.waitForLine("port: ", milliseconds(5000)), "4242");
    // sleep 30 keeps standard output open, so these calls return on their 50 ms deadline rather
    // than at end of output.
    EXPECT_FALSE(child.waitForLine("never: ", milliseconds(50)));
    EXPECT_FALSE(child.waitForOutput("never", milliseconds(50)));
    EXPECT_FALSE(child.waitForExit(milliseconds(50)));
}

TEST(ChildProcessTest, AChildStillRunningIsKilledWhenItsOwnerGoes) {
    pid_t pid = -1;
    {
        ChildProcess child({.arguments = {"sleep", "30"}});
        pid = child.pid();
        EXPECT_TRUE(isRunning(pid));
    }
    // The destructor killed and reaped the child, so kill(pid, 0) now fails.
    EXPECT_FALSE(isRunning(pid));
}

TEST(TemporaryFolderTest, IsFreshAndRemovedWithItsContent) {
    std::filesystem::path kept;
    {
        TemporaryFolder folder("testkit-case");
        kept = folder.path();
        EXPECT_TRUE(std::filesystem::is_empty(kept));
        std::ofstream(folder / "file") << "content";
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

}  // namespace
}  // namespace testkit
