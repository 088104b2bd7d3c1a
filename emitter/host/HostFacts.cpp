#include "host/HostFacts.hpp"

#include <optional>

#include "crypto/Sha256.hpp"
#include "host/HostAccess.hpp"

namespace metrovane {
namespace {

constexpr const char* kOsReleasePath = "/etc/os-release";
constexpr const char* kMachineIdPath = "/etc/machine-id";

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::string osReleaseFact(std::string_view key) {
    const std::optional<std::string> content = hostAccess().readFile(kOsReleasePath);
    return content ? osReleaseValue(*content, key) : std::string();
}

// The white space of the line pattern: space, tab, line feed, vertical tab, form feed and
// carriage return.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The value of `line` when it reads: optional white space, `key`, '=', '"', one or more
// characters other than a carriage return, '"', optional white space to the end. The value
// is greedy: it runs from the first quote after '=' to the last quote on the line.
std::optional<std::string_view> quotedValue(std::string_view line, std::string_view key) {
    std::size_t pos = 0;
    while (pos < line.size() && isSpace(line[pos])) ++pos;
    if (line.substr(pos, key.size()) != key) return std::nullopt;
    pos += key.size();
    if (line.substr(pos, 2) != "=\"") return std::nullopt;
    const std::size_t valueBegin = pos + 2;
    const std::size_t closing = line.rfind('"');
    if (closing == std::string_view::npos || closing <= valueBegin) return std::nullopt;
    for (std::size_t i = closing + 1; i < line.size(); ++i) {
        if (!isSpace(line[i])) return std::nullopt;
    }
    const std::string_view value = line.substr(valueBegin, closing - valueBegin);
    if (value.find('\r') != std::string_view::npos) return std::nullopt;
    return value;
}

}  // namespace

std::string osReleaseValue(std::string_view content, std::string_view key) {
    std::size_t begin = 0;
    while (begin <= content.size()) {
        std::size_t end = content.find('\n', begin);
        if (end == std::string_view::npos) end = content.size();
        if (const auto value = quotedValue(content.substr(begin, end - begin), key)) {
            return std::string(trimmed(*value));
        }
        begin = end + 1;
    }
    return {};
}

std::string GetOSVersion() { return osReleaseFact("PRETTY_NAME"); }

std::string GetOSCodename() { return osReleaseFact("VERSION"); }

std::string hashString(std::string_view text) { return toHex(sha256(text)); }

std::string GetMachineID() {
    const std::optional<std::string> content = hostAccess().readFile(kMachineIdPath);
    if (!content) return hashString("UNKNOWN_USER");
    return hashString(trimmed(*content));
}

std::string GetCustomerType() {
    if (hostAccess().environmentPresent("TOVRA_WORK_DIR")) return "AUTOMATION";
    if (hostAccess().findExecutable("pellow")) return "2P";
    return "3P";
}

const std::string& cachedOSVersion() {
    static const std::string version = GetOSVersion();
    return version;
}

const std::string& cachedMachineID() {
    static const std::string machineId = GetMachineID();
    return machineId;
}

}  // namespace metrovane
