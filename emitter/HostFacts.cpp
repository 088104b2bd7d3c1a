/*
 * Gathers host facts through hostAccess(): quoted values from /etc/os-release, a SHA-256 hex of
 * the machine id, and a customer type taken from the environment and from executables on the host.
 * Each os-release key's pattern is compiled once, and the cached functions read their fact once
 * per process.
 */
#include "HostFacts.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <regex>

#include "HostAccess.hpp"
#include "Sha256.hpp"

namespace metrovane {
namespace {

constexpr const char* kOsReleasePath = "/etc/os-release";
constexpr const char* kMachineIdPath = "/etc/machine-id";

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    // For example, " \tabc\n" gives "abc", and text made only of whitespace gives an empty view.
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::string osReleaseFact(std::string_view key) {
    const std::optional<std::string> content = hostAccess().readFile(kOsReleasePath);
    // An unreadable file gives an empty string, the same result as a missing key.
    return content ? osReleaseValue(*content, key) : std::string();
}

// Compiling the pattern costs more than reading the file, and the codename is read for every
// record, so each key's pattern is compiled once.
const std::regex& quotedValuePattern(std::string_view key) {
    // The mutex serialises lookups and insertions. Returning a reference is sound because std::map
    // never moves its existing nodes when another is inserted.
    static std::mutex mutex;
    // std::less<> lets find take the string_view key without building a string first.
    static std::map<std::string, std::regex, std::less<>> patterns;
    std::lock_guard lock(mutex);
    auto found = patterns.find(key);
    if (found == patterns.end()) {
        // Greedy within one line: the text between the first quote after '=' and the last one.
        found = patterns.emplace(std::string(key),
                                 std::regex("^\\s*" + std::string(key) + "=\"(.+)\"\\s*$"))
                    .first;
    }
    return found->second;
}

}  // namespace

std::string osReleaseValue(std::string_view content, std::string_view key) {
    const std::regex& pattern = quotedValuePattern(key);
    std::size_t begin = 0;
    // The condition uses <= so that a last line without a newline, and empty content, are still
    // tried. After the last line, begin becomes size plus one and the loop ends.
    while (begin <= content.size()) {
        std::size_t end = content.find('\n', begin);
        if (end == std::string_view::npos) end = content.size();
        const std::string line(content.substr(begin, end - begin));
        std::smatch match;
        // The pattern must match the whole line. The captured value is trimmed, so PRETTY_NAME="
        // Foo 1 " gives "Foo 1".
        if (std::regex_match(line, match, pattern)) return std::string(trimmed(match.str(1)));
        begin = end + 1;
    }
    return {};
}

std::string GetOSVersion() { return osReleaseFact("PRETTY_NAME"); }

std::string GetOSCodename() { return osReleaseFact("VERSION"); }

std::string hashString(std::string_view text) { return toHex(sha256(text)); }

std::string GetMachineID() {
    const std::optional<std::string> content = hostAccess().readFile(kMachineIdPath);
    // Every host without a readable machine id gets the same hash, that of a fixed text.
    if (!content) return hashString("UNKNOWN_USER");
    return hashString(trimmed(*content));
}

std::string GetCustomerType() {
    // The environment variable is checked first, so it wins even when pellow can also be found.
    if (hostAccess().environmentPresent("TOVRA_WORK_DIR")) return "AUTOMATION";
    if (hostAccess().findExecutable("pellow")) return "2P";
    return "3P";
}

const std::string& cachedOSVersion() {
    // The value is computed on the first call only, and a later change to the file is not seen.
    static const std::string version = GetOSVersion();
    return version;
}

const std::string& cachedMachineID() {
    static const std::string machineId = GetMachineID();
    return machineId;
}

}  // namespace metrovane
