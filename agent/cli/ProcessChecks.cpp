// The target-process checks of Helper: they ask the device's application lister and the
// process table, both through the shell.
#include <exception>
#include <regex>
#include <sstream>
#include <string>

#include "cli/Command.hpp"
#include "runtime/Helper.hpp"

namespace PramoService::Utils {

using CommandLineOption::Command;

bool Helper::quilmProcessExists(int pid) {
    try {
        const auto result = Command::execute("quilm list | grep -w " + std::to_string(pid));
        return result.exitStatus == 0 && !result.output.empty();
    } catch (const std::exception&) {
        return false;
    }
}

bool Helper::psProcessExists(int pid) {
    std::string listing;
    try {
        const auto result = Command::execute("ps -Aef");
        if (result.exitStatus != 0) {
            return false;
        }
        listing = result.output;
    } catch (const std::exception&) {
        return false;
    }
    const std::regex appProcess(R"(^app_user\s+(\d+)\s+\d+)", std::regex::ECMAScript);
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (!std::regex_search(line, match, appProcess)) {
            continue;
        }
        try {
            if (std::stoi(match[1].str()) == pid) {
                return true;
            }
        } catch (const std::out_of_range&) {
            // a number too large for an int names no process we could signal
        }
    }
    return false;
}

}  // namespace PramoService::Utils
