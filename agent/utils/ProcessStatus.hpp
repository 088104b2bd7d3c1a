#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace PramoService::Utils {

// Reads a process's status text (/proc/<pid>/status) for its effective user.
class ProcessStatus {
  public:
    // The second number of the "Uid:" line (real, effective, saved, file system); empty when
    // the text has no such line.
    static std::optional<unsigned> effectiveUid(std::string_view status);
    static std::string pathFor(int pid) { return "/proc/" + std::to_string(pid) + "/status"; }
};

}  // namespace PramoService::Utils
