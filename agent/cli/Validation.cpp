/*
 * Checks the parsed options before any work starts. Help or version requests pass at once. After
 * that, the mode and action combinations are checked in order, and each failure logs one error and
 * returns false. Finally, the process number must be positive and found by one of two process
 * lookups.
 */
#include "cli/Validation.hpp"

#include "cli/Log.hpp"
#include "utils/Helper.hpp"

namespace PramoService {

using Logger::Log;
using Utils::Helper;

bool validateParameters(const std::shared_ptr<InputOptions::InputParser>& parser) {
    if (!parser) {
        return false;
    }
    const auto& options = *parser;
    // Help and version need no target, so no other option is checked for them.
    if (options.getDisplayHelp() || options.getDisplayVersion()) {
        return true;
    }
    const bool cpu = options.isCPUMode();
    const bool memory = options.isMemoryMode();
    if (cpu && options.shouldStartProfiling() && options.shouldStopProfiling()) {
        Log::error(
            "Invalid options, Cannot start and stop profiling at the same time. Please provide "
            "only one option.");
        return false;
    }
    // Example: -P 1234 -C alone fails here, while -P 1234 -CS passes on to the memory and mode
    // checks.
    if (cpu && !options.shouldStartProfiling() && !options.shouldStopProfiling()) {
        Log::error(
            "Invalid options, Must specify to either start or stop profiling with CPU mode. Please "
            "provide at-least one option.");
        return false;
    }
    if (memory && !options.shouldGetJavaScriptHeapSummary()) {
        Log::error(
            "Invalid option. You must specify at least one option that is supported with Memory "
            "mode/.");
        return false;
    }
    if (cpu && memory) {
        Log::error(
            "Currently PramoService can be invoked with either CPU or Memory mode only but not "
            "both.");
        return false;
    }
    if (!cpu && !memory) {
        Log::error("Please specify at-least CPU or Memory mode.");
        return false;
    }
    constexpr const char* noProcess = "Invalid option, There is no process with specified pid";
    // 0 or below would make sigqueue signal a whole process group.
    if (options.getPID() <= 0) {
        Log::error(noProcess);
        return false;
    }
    // The application list is asked first; the process table is scanned only when that lookup
    // fails.
    if (Helper::quilmProcessExists(options.getPID()) || Helper::psProcessExists(options.getPID())) {
        return true;
    }
    Log::error(noProcess);
    return false;
}

}  // namespace PramoService
