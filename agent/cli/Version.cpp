#include "cli/Version.hpp"

#include <iostream>

namespace PramoService::Version {

#define PRAMO_VERSION_MARKER "version=" PRAMO_VERSION

__attribute__((section(".version"), used)) const char version[sizeof(PRAMO_VERSION_MARKER)] =
    PRAMO_VERSION_MARKER;

void Version::display() { std::cout << PRAMO_VERSION "\n" << std::flush; }

}  // namespace PramoService::Version
