/*
 * Supplies the real host operations behind the HostAccess function members: environment lookups
 * through getenv, whole-file reads through an input file stream, and an executable search over
 * PATH. hostAccess() hands out one process-wide instance, built from real() on first use, whose
 * members tests may overwrite to redirect every later call.
 */
#include "host/HostAccess.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

namespace metrovane {
namespace {

// True only for a regular file with at least one execute bit set for owner, group or other; stat
// follows symbolic links, and a failed stat counts as not found.
bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0;
}

// Tries each PATH entry in order and stops at the first hit; "/usr/bin::/bin" tries /usr/bin, then
// ".", then /bin. An unset PATH finds nothing.
bool searchPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::string_view rest = path;
    for (;;) {
        const std::size_t colon = rest.find(':');
        std::string directory(rest.substr(0, colon));
        // An empty entry means the current directory.
        if (directory.empty()) directory = ".";
        if (isExecutableFile(directory + "/" + name)) return true;
        // The last entry has no colon after it, so the search ends here.
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

}  // namespace

HostAccess HostAccess::real() {
    return HostAccess{
        .readEnvironment =
            [](const std::string& name) {
                const char* value = std::getenv(name.c_str());
                return value == nullptr ? std::string() : std::string(value);
            },
        .environmentPresent =
            [](const std::string& name) { return std::getenv(name.c_str()) != nullptr; },
        .readFile = [](const std::string& path) -> std::optional<std::string> {
            // Binary mode keeps the bytes as they are on disk.
            std::ifstream file(path, std::ios::binary);
            if (!file) return std::nullopt;
            std::ostringstream content;
            content << file.rdbuf();
            // bad() catches a read failure after the file opened, which would otherwise return
            // partial content.
            if (file.bad()) return std::nullopt;
            return content.str();
        },
        .findExecutable = searchPath,
    };
}

HostAccess& hostAccess() {
    // A function-local static, so real() runs once and every caller shares the same members.
    static HostAccess access = HostAccess::real();
    return access;
}

}  // namespace metrovane
