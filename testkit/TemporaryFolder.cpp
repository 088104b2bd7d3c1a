/*
 * Creates a uniquely named folder under /tmp with mkdtemp and removes it, with everything in it,
 * in the destructor.
 */
#include "TemporaryFolder.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace testkit {

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
    const std::string pattern = "/tmp/" + prefix + ".XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
    path_ = name.data();
}

TemporaryFolder::~TemporaryFolder() {
    // Errors go into the error_code, so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace testkit
