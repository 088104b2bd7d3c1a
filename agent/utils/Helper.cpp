/*
 * Answers host questions: whether a path exists, by stat, and which port is free, by trying a
 * plain bind on each dynamic port in turn.
 */
#include "utils/Helper.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdint>
#include <stdexcept>

#include "utils/FileDescriptor.hpp"

namespace PramoService::Utils {

bool Helper::fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// A plain bind without address reuse: stricter than the listener's own bind.
bool Helper::isPortOccupied(int port) {
    // The descriptor closes the probe on every return, so a successful bind does not keep holding
    // the port.
    const FileDescriptor probe(::socket(AF_INET, SOCK_STREAM, 0));
    if (!probe.isValid()) {
        // A socket that cannot be made counts as occupied, so getFreePort moves on to the next
        // port.
        return true;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return ::bind(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0;
}

int Helper::getFreePort() {
    // Tries 49152 through 65535 in order and returns the first that binds, or throws when none
    // does.
    for (int port = firstDynamicPort; port <= lastDynamicPort; ++port) {
        if (!isPortOccupied(port)) {
            return port;
        }
    }
    throw std::runtime_error("Faile to find free port.");
}

}  // namespace PramoService::Utils
