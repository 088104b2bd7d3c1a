/*
 * Creates a uniquely named folder under /tmp with mkdtemp and deletes it and its contents on
 * destruction.
 */
#include "TemporaryFolder.hpp"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace tallymark::testing {

TemporaryFolder::TemporaryFolder() {
    std::string pattern = "/tmp/metrics-client-XXXXXX";
    // mkdtemp rewrites the six X characters in the string's own buffer.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    // The error_code overload keeps removal failures from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace tallymark::testing
