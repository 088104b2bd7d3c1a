/*
 * Drives the command-line parser with argument lists as a user would type them, then compares the
 * resulting option state and anything written to standard error. parse prepends a program name,
 * builds a null-terminated argv over the strings' own buffers and captures stderr around the
 * single parse call. describe folds the getters into one comparable string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/InputParser.hpp"

using PramoService::InputOptions::InputParser;

namespace {

struct Parsed {
    InputParser options;
    std::string err;
};

Parsed parse(std::vector<std::string> arguments) {
    // The scanner treats the first element as the program name and never as an option.
    arguments.insert(arguments.begin(), "PramoService");
    std::vector<char*> argv;
    // data() on a non-const string gives a writable char*; the pointers stay valid because
    // arguments outlives the parse call.
    for (auto& argument : arguments) argv.push_back(argument.data());
    // argv[argc] is a null pointer, as in the argv a real main receives.
    argv.push_back(nullptr);
    Parsed parsed;
    // Capturing stderr lets each case check both an expected message and silence.
    testing::internal::CaptureStderr();
    parsed.options.parse(static_cast<int>(arguments.size()), argv.data());
    parsed.err = testing::internal::GetCapturedStderr();
    return parsed;
}

// Flags as a string in the order C M S O J V D h v, then the PID.
std::string describe(const InputParser& o) {
    std::string flags;
    flags += o.isCPUMode() ? 'C' : '-';
    flags += o.isMemoryMode() ? 'M' : '-';
    flags += o.shouldStartProfiling() ? 'S' : '-';
    flags += o.shouldStopProfiling() ? 'O' : '-';
    flags += o.shouldGetJavaScriptHeapSummary() ? 'J' : '-';
    flags += o.isVerboseMode() ? 'V' : '-';
    flags += o.shouldUseDynamicPorting() ? 'D' : '-';
    flags += o.getDisplayHelp() ? 'h' : '-';
    flags += o.getDisplayVersion() ? 'v' : '-';
    // The PID comes after a space, so a run without -P shows the default 0.
    return flags + " " + std::to_string(o.getPID());
}

TEST(InputParser, OptionTable) {
    struct Case {
        std::vector<std::string> arguments;
        std::string expected;
        std::string err;
    };
    // From the rows: attached (-P1234) and --pid= forms equal the separate ones. A bad PID keeps
    // the earlier value and prints Bad PID!, as when "5" is followed by 2147483648, one past the
    // largest int. A leading space and sign are accepted, and the last valid -P wins. Stray words
    // are reported in one message with no separator ("foo", "bar" gives foobar). After "--" every
    // word is a stray word.
    const Case cases[] = {
        {{}, "--------- 0", ""},
        {{"-P", "1234", "-CS"}, "C-S------ 1234", ""},
        {{"--pid=1234", "--cpu", "--stop-profiling", "--verbose"}, "C--O-V--- 1234", ""},
        {{"-P1234", "-COV"}, "C--O-V--- 1234", ""},
        {{"--pid", "77", "--memory", "--get-js-heap-summary", "--use-dynamic-port"},
         "-M--J-D-- 77",
         ""},
        {{"--mem", "--get-js"}, "-M--J---- 0", ""},
        {{"-h", "--version"}, "-------hv 0", ""},
        {{"-v"}, "--------v 0", ""},
        {{"-V"}, "-----V--- 0", ""},
        {{"-P", "12x"}, "--------- 0", "Bad PID!\n"},
        {{"-P", ""}, "--------- 0", "Bad PID!\n"},
        {{"-P", "99999999999"}, "--------- 0", "Bad PID!\n"},
        {{"-P", "5", "-P", "2147483648"}, "--------- 5", "Bad PID!\n"},
        {{"-P", "-5"}, "--------- -5", ""},
        {{"-P", " +42"}, "--------- 42", ""},
        {{"-P", "7", "-P", "8"}, "--------- 8", ""},
        {{"-C", "foo", "-S", "bar"},
         "C-S------ 0",
         "PramoService: Unrecognized argument: foobar\n"},
        {{"-C", "--", "-S"}, "C-------- 0", "PramoService: Unrecognized argument: -S\n"},
        {{"-CS", "-CS"}, "C-S------ 0", ""},
    };
    for (const auto& c : cases) {
        const auto parsed = parse(c.arguments);
        EXPECT_EQ(describe(parsed.options), c.expected) << testing::PrintToString(c.arguments);
        EXPECT_EQ(parsed.err, c.err) << testing::PrintToString(c.arguments);
    }
}

// The scanner's own complaints are the only lines on standard error here.
TEST(InputParser, UnrecognisedOptionIsSkippedAndTheRestTakesEffect) {
    // Unknown options are reported in the scanner's own words and parsing goes on, so -C, -P 3 and
    // -O still apply. They are not stray words, so no Unrecognized argument line appears.
    const auto parsed = parse({"-x", "-C", "-P", "3", "--bogus", "-O"});
    EXPECT_EQ(describe(parsed.options), "C--O----- 3");
    EXPECT_NE(parsed.err.find("invalid option -- 'x'"), std::string::npos) << parsed.err;
    EXPECT_NE(parsed.err.find("unrecognized option '--bogus'"), std::string::npos) << parsed.err;
    EXPECT_EQ(parsed.err.find("Unrecognized argument"), std::string::npos) << parsed.err;
}

TEST(InputParser, MissingPidArgumentIsTheScannersComplaint) {
    // A trailing -P with no value draws only the scanner's complaint, and the PID check never
    // runs, so the PID stays 0.
    const auto parsed = parse({"-C", "-P"});
    EXPECT_EQ(describe(parsed.options), "C-------- 0");
    EXPECT_NE(parsed.err.find("option requires an argument -- 'P'"), std::string::npos)
        << parsed.err;
    EXPECT_EQ(parsed.err.find("Bad PID!"), std::string::npos) << parsed.err;
}

}  // namespace
