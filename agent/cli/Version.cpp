#include "cli/Version.hpp"

#include <iostream>

namespace PramoService::Version {

__attribute__((section(".version"), used)) const char version[16] = "version=2.1.0.0";

void Version::display() { std::cout << "2.1.0.0\n" << std::flush; }

}  // namespace PramoService::Version
