// The target-process checks of Helper: they ask the device's application lister and the
// process table, both through the shell.
#include <regex.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "utils/Command.hpp"
#include "utils/Helper.hpp"

namespace PramoService::Utils {

using CommandLineOption::Command;

namespace {

// The C library's POSIX engine instead of std::regex, which would bring the C++ locale
// machinery into the device's static executable. The expression is the ECMAScript
// "^app_user\s+(\d+)\s+\d+" in extended POSIX spelling; over single lines in the C locale
// both accept the same texts and capture the same digits.
class AppUserLinePattern {
  public:
    AppUserLinePattern()
        : compiled_(::regcomp(&expression_,
                              "^app_user[[:space:]]+([[:digit:]]+)[[:space:]]+[[:digit:]]+",
                              REG_EXTENDED) == 0) {}
    AppUserLinePattern(const AppUserLinePattern&) = delete;
    AppUserLinePattern& operator=(const AppUserLinePattern&) = delete;
    ~AppUserLinePattern() {
        if (compiled_) {
            ::regfree(&expression_);
        }
    }

    // The captured process identifier as written in the line, or empty without a hit.
    std::string findProcessId(const std::string& line) const {
        regmatch_t groups[2];
        if (!compiled_ || ::regexec(&expression_, line.c_str(), 2, groups, 0) != 0) {
            return {};
        }
        return line.substr(static_cast<std::size_t>(groups[1].rm_so),
                           static_cast<std::size_t>(groups[1].rm_eo - groups[1].rm_so));
    }

  private:
    regex_t expression_{};
    bool compiled_;
};

// Base 10 into an int; a number beyond its range names no process we could signal.
bool equalsPid(const std::string& digits, int pid) {
    errno = 0;
    const long value = std::strtol(digits.c_str(), nullptr, 10);
    return errno == 0 && value >= INT_MIN && value <= INT_MAX && static_cast<int>(value) == pid;
}

}  // namespace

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
    const AppUserLinePattern pattern;
    std::size_t start = 0;
    while (start < listing.size()) {
        auto end = listing.find('\n', start);
        if (end == std::string::npos) {
            end = listing.size();
        }
        const std::string processId = pattern.findProcessId(listing.substr(start, end - start));
        if (!processId.empty() && equalsPid(processId, pid)) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace PramoService::Utils
