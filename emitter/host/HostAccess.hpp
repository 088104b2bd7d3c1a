#pragma once

#include <functional>
#include <optional>
#include <string>

namespace metrovane {

// How the emitter reaches its host. The defaults are the real operations; tests replace them
// to give their own files, variables and search path.
struct HostAccess {
    // The value of an environment variable; empty when it is unset.
    std::function<std::string(const std::string& name)> readEnvironment;
    // Whether an environment variable is set, even to the empty text.
    std::function<bool(const std::string& name)> environmentPresent;
    // The whole content of a file, or nothing when it cannot be read.
    std::function<std::optional<std::string>(const std::string& path)> readFile;
    // Whether an executable of that name is found on the executable search path.
    std::function<bool(const std::string& name)> findExecutable;

    static HostAccess real();
};

// The process's host access; replace members to redirect it.
HostAccess& hostAccess();

}  // namespace metrovane
