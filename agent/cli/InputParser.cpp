/*
 * Turns the command line into the flags and target process number held by InputParser. getopt_long
 * scans the short and long forms from the two tables here. Each option sets its flag, -P passes
 * its text through parsePid, and any leftover operands are reported as one error line.
 */
#include "cli/InputParser.hpp"

#include <getopt.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "cli/Log.hpp"

namespace PramoService::InputOptions {

namespace {

// The colon after P makes -P take an argument, either attached as in -P1234 or given as the next
// word.
constexpr const char* shortOptions = "CMSOJVDhvP:";

// Each entry has a null flag pointer, so getopt_long returns the listed letter and one switch
// serves both forms. The all-zero entry ends the table.
const option longOptions[] = {
    {"cpu", no_argument, nullptr, 'C'},
    {"memory", no_argument, nullptr, 'M'},
    {"start-profiling", no_argument, nullptr, 'S'},
    {"stop-profiling", no_argument, nullptr, 'O'},
    {"get-js-heap-summary", no_argument, nullptr, 'J'},
    {"verbose", no_argument, nullptr, 'V'},
    {"use-dynamic-port", no_argument, nullptr, 'D'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'v'},
    {"pid", required_argument, nullptr, 'P'},
    {nullptr, 0, nullptr, 0},
};

// Whole argument consumed, at least one digit, no overflow, inside the 32-bit range.
std::optional<int> parsePid(const char* text) {
    // strtoimax sets errno only on failure, so it is cleared first. It skips leading blanks and
    // accepts a sign. "12x" fails on end, "" fails on end == text and 4294967296 fails the int
    // range, while "-5" is accepted here.
    errno = 0;
    char* end = nullptr;
    const std::intmax_t value = std::strtoimax(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

}  // namespace

void InputParser::parse(int argc, char** argv) {
    // Zero asks the scanner to start afresh, so a second parse in one process (tests) behaves
    // alike.
    optind = 0;
    while (true) {
        int longIndex = 0;
        const int letter = getopt_long(argc, argv, shortOptions, longOptions, &longIndex);
        if (letter == -1) {
            break;
        }
        switch (letter) {
            case 'C':
                cpuMode_ = true;
                break;
            case 'M':
                memoryMode_ = true;
                break;
            case 'S':
                startProfiling_ = true;
                break;
            case 'O':
                stopProfiling_ = true;
                break;
            case 'J':
                getJavaScriptHeapSummary_ = true;
                break;
            case 'V':
                verboseMode_ = true;
                break;
            case 'D':
                dynamicPort_ = true;
                break;
            case 'h':
                displayHelp_ = true;
                break;
            case 'v':
                displayVersion_ = true;
                break;
            case 'P':
                // A rejected value leaves pid_ unchanged, which is zero unless an earlier -P set
                // it; a later valid -P overwrites an earlier one.
                if (const auto pid = parsePid(optarg)) {
                    pid_ = *pid;
                } else {
                    std::fputs("Bad PID!\n", stderr);
                }
                break;
            default:
                break;  // the scanner has already complained
        }
    }
    if (optind < argc) {
        std::string message = "Unrecognized argument: ";
        while (optind < argc) {
            // Operands are appended with no separator, so "a b" is logged as "Unrecognized
            // argument: ab"; parse still returns normally.
            message += argv[optind++];
        }
        Logger::Log::error(message);
    }
}

}  // namespace PramoService::InputOptions
