#pragma once

#include <string>

namespace PramoService::Utils {

// Static host queries: the file check and the free-port search (Helper.cpp) and the
// target-process checks (ProcessChecks.cpp).
class Helper {
  public:
    static bool fileExists(const std::string& path);
    static bool isPortOccupied(int port);
    static int getFreePort();

    static bool quilmProcessExists(int pid);
    static bool psProcessExists(int pid);

    static constexpr int firstDynamicPort = 49152;
    static constexpr int lastDynamicPort = 65535;
};

}  // namespace PramoService::Utils
