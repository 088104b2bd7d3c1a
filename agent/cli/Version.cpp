#include "cli/Version.hpp"

#include <cstdio>

namespace PramoService::Version {

#define PRAMO_VERSION_MARKER "version=" PRAMO_VERSION

// retain: nothing refers to the marker, and the device build drops unreferenced sections.
__attribute__((section(".version"), used, retain))
const char version[sizeof(PRAMO_VERSION_MARKER)] = PRAMO_VERSION_MARKER;

void Version::display() {
    std::fputs(PRAMO_VERSION "\n", stdout);
    std::fflush(stdout);
}

}  // namespace PramoService::Version
