#pragma once

#include <string_view>

#include "cli/InputParser.hpp"

namespace PramoServiceTests {

// The options that the short flags written in `flags` would set ("CS" for -C -S), without the
// option scanner, so a test states a request in the letters its user would type.
inline PramoService::InputOptions::InputParser optionsFor(std::string_view flags) {
    using Options = PramoService::InputOptions::InputParser;
    struct Flag {
        char letter;
        void (Options::*set)(bool);
    };
    constexpr Flag table[] = {
        {'C', &Options::setCPUMode},
        {'M', &Options::setMemoryMode},
        {'S', &Options::setStartProfiling},
        {'O', &Options::setStopProfiling},
        {'J', &Options::setGetJavaScriptHeapSummary},
        {'V', &Options::setVerboseMode},
        {'D', &Options::setDynamicPort},
        {'h', &Options::setDisplayHelp},
        {'v', &Options::setDisplayVersion},
    };
    Options options;
    for (const char letter : flags) {
        for (const Flag& flag : table) {
            if (flag.letter == letter) (options.*flag.set)(true);
        }
    }
    return options;
}

}  // namespace PramoServiceTests
