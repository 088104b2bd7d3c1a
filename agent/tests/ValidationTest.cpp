/*
 * Checks that validateParameters accepts or rejects each flag string and pid with the exact stderr
 * text expected, that the two Helper process checks find a pid only in the right column of the
 * right listing, and that Command::execute keeps long output and the exit status. The fixture has
 * tools_ show chosen listings and sets PATH to tools_.searchPath(), so the shell commands behind
 * the checks read those listings. TearDown restores the PATH saved when the fixture was built, and
 * useListings must run before any lookup of a process.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "AgentHarness.hpp"
#include "OptionFlags.hpp"
#include "cli/Validation.hpp"
#include "utils/Command.hpp"
#include "utils/Helper.hpp"

using PramoService::InputOptions::InputParser;
using PramoService::Utils::Helper;
using namespace PramoServiceTests;

namespace {

// Each expected stderr text is compared whole, trailing newline included, so a changed message
// must be changed here too.
const std::string rule3 =
    "PramoService: Invalid options, Cannot start and stop profiling at the same time. Please "
    "provide only one option.\n";
const std::string rule4 =
    "PramoService: Invalid options, Must specify to either start or stop profiling with CPU mode. "
    "Please provide at-least one option.\n";
const std::string rule5 =
    "PramoService: Invalid option. You must specify at least one option that is supported with "
    "Memory mode/.\n";
const std::string rule6 =
    "PramoService: Currently PramoService can be invoked with either CPU or Memory mode only but "
    "not both.\n";
const std::string rule7 = "PramoService: Please specify at-least CPU or Memory mode.\n";
const std::string rule10 = "PramoService: Invalid option, There is no process with specified pid\n";

constexpr int livePid = 4321;

// Stand-in quilm and ps first on PATH for this test process.
class ValidationTest : public testing::Test {
  protected:
    void useListings(const ProcessListings& listings) {
        tools_.show(listings);
        ::setenv("PATH", tools_.searchPath().c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", savedPath_.c_str(), 1); }

    // Builds options from the flag letters and sets the pid. It returns the verdict with
    // everything validateParameters wrote to stderr, captured from just before the call until just
    // after it.
    std::pair<bool, std::string> validate(const std::string& flags, int pid) {
        auto options = std::make_shared<InputParser>(optionsFor(flags));
        options->setPID(pid);
        testing::internal::CaptureStderr();
        const bool accepted = PramoService::validateParameters(options);
        return {accepted, testing::internal::GetCapturedStderr()};
    }

    StandInTools tools_;
    std::string savedPath_ = std::getenv("PATH");
};

TEST_F(ValidationTest, RulesApplyInOrder) {
    useListings(listingsShowing(livePid));
    struct Case {
        std::string flags;
        int pid;
        bool accepted;
        std::string err;
    };
    // CSM expects rule5 and CSMJ expects rule6, although both combine CPU and Memory, so these
    // rows fix which rule wins when several apply. The pids 999, 0 and -1 are not in the listing
    // and give rule10.
    const Case cases[] = {
        {"h", 0, true, ""},
        {"vCSO", 0, true, ""},
        {"C", livePid, false, rule4},
        {"CSO", livePid, false, rule3},
        {"M", livePid, false, rule5},
        {"MJC", livePid, false, rule4},
        {"CSM", livePid, false, rule5},
        {"CSMJ", livePid, false, rule6},
        {"J", livePid, false, rule7},
        {"S", livePid, false, rule7},
        {"", livePid, false, rule7},
        {"MJS", livePid, true, ""},
        {"CSJ", livePid, true, ""},
        {"CO", livePid, true, ""},
        {"CS", 999, false, rule10},
        {"CS", 0, false, rule10},
        {"CS", -1, false, rule10},
    };
    for (const auto& c : cases) {
        const auto [accepted, err] = validate(c.flags, c.pid);
        // EXPECT lets the loop go on after a failure, so the flags and pid name the failing row.
        EXPECT_EQ(accepted, c.accepted) << c.flags << " " << c.pid;
        EXPECT_EQ(err, c.err) << c.flags << " " << c.pid;
    }
}

TEST_F(ValidationTest, EitherProcessCheckAcceptsTheTarget) {
    struct Case {
        const char* what;
        ProcessListings listings;
        bool accepted;
    };
    // Each pair is the lister's output, then the process table's. In the last row 99999999999 does
    // not fit an int, so that line is passed over and the final line, which has no newline, still
    // matches.
    const Case cases[] = {
        {"lister shows it, owned by another user",
         {"com.example.app 4321 running\n", "other_user  4321  1  0 10:00 ? 00:00:01 app\n"},
         true},
        {"app_user process the lister does not show",
         {"com.example.other 1111 running\n", "app_user   4321     1  0 10:00 ? 00:00:01 app\n"},
         true},
        {"number only inside a longer one",
         {"com.example.app 43210 running\n", "app_user 43210 1 x\n"},
         false},
        {"parent column matches, not the pid", {"", "app_user 1 4321 0\n"}, false},
        {"owned by another user, not listed", {"", "other_user 4321 1 0\n"}, false},
        {"app_user with a pid beyond int",
         {"", "app_user 99999999999 1 0\napp_user 4321 1 0"},
         true},
    };
    for (const auto& c : cases) {
        useListings(c.listings);
        EXPECT_EQ(Helper::quilmProcessExists(livePid) || Helper::psProcessExists(livePid),
                  c.accepted)
            << c.what;
    }
}

// The shell still starts, but neither command can be found, so each exits with a nonzero status
// and both checks answer false.
TEST_F(ValidationTest, MissingToolsMeanNoProcess) {
    ::setenv("PATH", tools_.folder().c_str(), 1);  // neither quilm nor ps can be found
    EXPECT_FALSE(Helper::quilmProcessExists(livePid));
    EXPECT_FALSE(Helper::psProcessExists(livePid));
}

// Three million bytes need several reads of the 1048576-byte buffer. The exit 3 after the pipeline
// checks that the shell's status comes back unchanged.
TEST(Command, KeepsOutputBeyondOneReadBufferAndTheExitStatus) {
    const auto result = PramoService::CommandLineOption::Command::execute(
        "head -c 3000000 /dev/zero | tr '\\0' a; exit 3");
    EXPECT_EQ(result.output, std::string(3000000, 'a'));
    EXPECT_EQ(result.exitStatus, 3);
}

}  // namespace
