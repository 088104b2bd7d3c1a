/*
 * Accepts one loopback TCP connection and copies its bytes to a file using plain blocking reads
 * and buffered stdio writes. The constructor binds and listens on a port chosen by the kernel,
 * which getPort reports. The sending side must connect to that port. receive then waits for the
 * connection, stores the data and replies with the confirmation text before closing the
 * connection.
 */
#include "BaselineReceiver.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace PramoServiceBench {

BaselineReceiver::BaselineReceiver() : listenFd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port field stays zero from the value-initialized address, so bind picks a free ephemeral
    // port, which getsockname then reads back into the same struct.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listenFd_ < 0 ||
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 1) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("baseline listener set-up failed");
    }
    port_ = ntohs(address.sin_port);
}

BaselineReceiver::~BaselineReceiver() {
    if (listenFd_ >= 0) {
        ::close(listenFd_);
    }
}

std::int64_t BaselineReceiver::receive(std::int64_t size, const std::string& path) {
    // The stand-in connects at once once signalled; one that never does ends the run.
    constexpr int connectTimeoutMs = 30000;
    pollfd waiting{listenFd_, POLLIN, 0};
    // poll returns zero on timeout and a negative value on error, and both throw.
    if (::poll(&waiting, 1, connectTimeoutMs) <= 0) {
        throw std::runtime_error("the stand-in did not connect to the baseline");
    }
    const int connection = ::accept(listenFd_, nullptr, nullptr);
    if (connection < 0) {
        throw std::runtime_error("baseline accept failed");
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        ::close(connection);
        throw std::runtime_error("baseline cannot create " + path);
    }
    std::int64_t received = 0;
    char buffer[1024];
    while (received < size) {
        const ssize_t count = ::read(connection, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the peer closed early; the count so far is still returned and may be below
        // size. Each read asks for a full 1024 bytes, so the count may also pass size if more data
        // arrives.
        if (count <= 0) {
            break;
        }
        std::fwrite(buffer, 1, static_cast<std::size_t>(count), file);
        received += count;
    }
    std::fclose(file);
    constexpr std::string_view confirmation = "profiler-trace-file-received";
    const ssize_t sent = ::write(connection, confirmation.data(), confirmation.size());
    ::close(connection);
    if (sent != static_cast<ssize_t>(confirmation.size())) {
        throw std::runtime_error("baseline confirmation failed");
    }
    return received;
}

}  // namespace PramoServiceBench
