// PramoService as its user meets it when no job runs: screens, refusals and their statuses.
#include <gtest/gtest.h>

#include "AgentHarness.hpp"

using namespace PramoServiceTests;

namespace {

// Each run gets its own tools folder, with empty listings by default. This way no command-line
// check depends on whatever quilm or ps the machine has. Only PATH is set for the agent.
ChildResult runAgent(const std::vector<std::string>& arguments,
                     const ProcessListings& listings = {}) {
    const StandInTools tools(listings);
    std::vector<std::string> command{PRAMOSERVICE_EXE};
    command.insert(command.end(), arguments.begin(), arguments.end());
    testkit::ChildProcess agent(
        {.arguments = targetCommand(command), .environment = {{"PATH", tools.searchPath()}}});
    return agent.finish();
}

// Every argument set must print the fixture byte for byte, with status 0 and an empty standard
// error. That includes the set where --help sits among mode options and a pid. The argument set is
// printed to label a failing case.
TEST(CommandLine, HelpScreenIsTheManualPageByteForByte) {
    const std::string help = readFile(std::string(FIXTURE_DIR) + "/help.txt");
    ASSERT_FALSE(help.empty());
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"-h"}, {"--help"}, {"-h", "-v"}, {"-C", "-S", "-O", "-M", "--help", "-P", "0"}}) {
        const auto result = runAgent(arguments);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, help) << testing::PrintToString(arguments);
        EXPECT_EQ(result.err, "");
    }
}

// The third set mixes -v with mode options and must still print only the version line.
TEST(CommandLine, VersionScreen) {
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"-v"}, {"--version"}, {"-v", "-C", "-M"}}) {
        const auto result = runAgent(arguments);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, "2.1.0.0\n");
        EXPECT_EQ(result.err, "");
    }
}

// In the pid cases only 4321 is listed. So 5555, a missing -P, 0 and -1 all get the no-process
// message, and "12x" gets "Bad PID!" first. In the last case the two leftover words are expected
// to be reported joined as "leftover".
TEST(CommandLine, RefusalsExitWithOneAndTheirMessage) {
    const ProcessListings listed = listingsShowing(4321);
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    const std::string noProcess =
        "PramoService: Invalid option, There is no process with specified pid\n";
    const Case cases[] = {
        {{}, "PramoService: Please specify at-least CPU or Memory mode.\n"},
        {{"-C"},
         "PramoService: Invalid options, Must specify to either start or stop profiling with CPU "
         "mode. Please provide at-least one option.\n"},
        {{"-M", "-P", "4321"},
         "PramoService: Invalid option. You must specify at least one option that is supported "
         "with Memory mode/.\n"},
        {{"-CSMJ", "-P", "4321"},
         "PramoService: Currently PramoService can be invoked with either CPU or Memory mode only "
         "but not both.\n"},
        {{"-C", "-S", "-P", "5555"}, noProcess},
        {{"-C", "-S"}, noProcess},
        {{"-C", "-S", "-P", "0"}, noProcess},
        {{"-C", "-S", "-P", "-1"}, noProcess},
        {{"-C", "-S", "-P", "12x"}, "Bad PID!\n" + noProcess},
        {{"-C", "-S", "-P", "4321", "left", "over"},
         "PramoService: Unrecognized argument: leftover\n"
         "PramoService: Invalid option, There is no process with specified pid\n"},
    };
    for (const auto& c : cases) {
        // Leftovers stop nothing: the last case is refused for its PID, which is listed only
        // when the lister knows 4321 under another spelling.
        const auto result =
            runAgent(c.arguments, c.arguments.size() == 6 ? ProcessListings{} : listed);
        EXPECT_EQ(result.exitStatus, 1) << testing::PrintToString(c.arguments);
        EXPECT_EQ(result.err, c.err) << testing::PrintToString(c.arguments);
        EXPECT_EQ(result.out, "") << testing::PrintToString(c.arguments);
    }
}

// The -x message is checked only as a substring. The run must then continue to the CPU-mode
// refusal, which has to be the last text on standard error.
TEST(CommandLine, UnrecognisedOptionIsReportedAndTheRunGoesOn) {
    const auto result = runAgent({"-x", "-C"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("invalid option -- 'x'\n"), std::string::npos) << result.err;
    EXPECT_TRUE(result.err.ends_with(
        "PramoService: Invalid options, Must specify to either start or stop profiling with CPU "
        "mode. Please provide at-least one option.\n"))
        << result.err;
}

}  // namespace
