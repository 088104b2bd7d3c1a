#pragma once

#include <string>
#include <string_view>

namespace metrovane {

// Facts about the developer's host that records carry. Host access goes through hostAccess().
// None of these fail or log.

// The quoted PRETTY_NAME value of /etc/os-release, trimmed; empty when not found.
std::string GetOSVersion();
// The quoted VERSION value of /etc/os-release, trimmed; empty when not found.
std::string GetOSCodename();
// SHA-256 of the trimmed /etc/machine-id, or of "UNKNOWN_USER" when it cannot be read.
std::string GetMachineID();
// SHA-256 of the bytes of `text` as 64 lower-case hexadecimal digits.
std::string hashString(std::string_view text);
// "AUTOMATION" when TOVRA_WORK_DIR is set, else "2P" when "pellow" is on PATH, else "3P".
std::string GetCustomerType();

// The operating-system version and hashed machine identifier, computed at first use and
// reused for the rest of the process.
const std::string& cachedOSVersion();
const std::string& cachedMachineID();

// The quoted value of `key` on the first matching line of an os-release text.
std::string osReleaseValue(std::string_view content, std::string_view key);

}  // namespace metrovane
