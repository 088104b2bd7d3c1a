#include "utils/Helper.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <stdexcept>

#include "utils/FileDescriptor.hpp"

namespace PramoService::Utils {

bool Helper::fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The position at the end of the opened file, as a stream opened at its end would report it.
// O_NONBLOCK keeps a FIFO at the path from blocking the open; its position is -1.
std::int64_t Helper::filesize(const std::string& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.isValid()) {
        return -1;
    }
    return ::lseek(file.get(), 0, SEEK_END);
}

// A plain bind without address reuse: stricter than the listener's own bind.
bool Helper::isPortOccupied(int port) {
    const FileDescriptor probe(::socket(AF_INET, SOCK_STREAM, 0));
    if (!probe.isValid()) {
        return true;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return ::bind(probe.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0;
}

int Helper::getFreePort() {
    for (int port = firstDynamicPort; port <= lastDynamicPort; ++port) {
        if (!isPortOccupied(port)) {
            return port;
        }
    }
    throw std::runtime_error("Faile to find free port.");
}

}  // namespace PramoService::Utils
