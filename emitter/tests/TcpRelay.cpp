#include "TcpRelay.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace metrovane::testing {
namespace {

sockaddr_in loopback(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// One relayed connection: bytes read from one side are written whole to the other.
struct Pair {
    int client;
    int server;
};

// Makes one read of up to 16384 bytes, then repeats write until all of it has gone, since a write
// may take only part. Returns false on end of stream, a read error or a failed write, and the
// caller then closes both sockets.
bool pump(int from, int to) {
    char buffer[16384];
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got <= 0) return false;
    std::size_t sent = 0;
    while (sent < static_cast<std::size_t>(got)) {
        const ssize_t written = ::write(to, buffer + sent, static_cast<std::size_t>(got) - sent);
        if (written <= 0) return false;
        sent += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

// SO_REUSEADDR lets the fixed port be bound again while connections from an earlier run linger in
// TIME_WAIT.
TcpRelay::TcpRelay(unsigned short listenPort, unsigned short targetPort) : targetPort_(targetPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in address = loopback(listenPort);
    // The check also covers a failed socket call, even though setsockopt has already been tried on
    // it.
    if (listener_ < 0 ||
        ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0) {
        // errno is read before close, which could overwrite it.
        const std::string reason = std::strerror(errno);
        if (listener_ >= 0) ::close(listener_);
        throw std::runtime_error("relay cannot listen on port " + std::to_string(listenPort) +
                                 ": " + reason);
    }
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) throw std::runtime_error("relay pipe failed");
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    // The thread starts last and uses this, so the object must outlive it; the destructor's join
    // ensures that.
    thread_ = std::thread([this] { run(); });
}

TcpRelay::~TcpRelay() {
    const char stop = 's';
    // One byte is enough to make the pipe readable and wake poll; the write's result is not
    // needed.
    static_cast<void>(::write(wakeWrite_, &stop, 1));
    thread_.join();
    ::close(listener_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

void TcpRelay::run() {
    std::vector<Pair> pairs;
    for (;;) {
        // The poll list is rebuilt on every pass: index 0 is the pipe, 1 the listener, and pair i
        // sits at 2 + 2i and 3 + 2i, so pair 1 uses entries 4 and 5.
        std::vector<pollfd> watched{{wakeRead_, POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Pair& pair : pairs) {
            watched.push_back({pair.client, POLLIN, 0});
            watched.push_back({pair.server, POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            // A signal that interrupts poll simply restarts the pass; any other poll error ends
            // the loop.
            if (errno == EINTR) continue;
            break;
        }
        // Any event on the pipe, including hang-up, stops the relay before more data is pumped.
        if (watched[0].revents != 0) break;
        std::vector<Pair> open;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const short fromClient = watched[2 + 2 * i].revents;
            const short fromServer = watched[3 + 2 * i].revents;
            bool alive = true;
            if (fromClient != 0) alive = pump(pairs[i].client, pairs[i].server);
            // The server side is pumped only if the client side is still alive, so a pair is never
            // pumped after pump has failed.
            if (alive && fromServer != 0) alive = pump(pairs[i].server, pairs[i].client);
            if (alive) {
                open.push_back(pairs[i]);
            } else {
                ::close(pairs[i].client);
                ::close(pairs[i].server);
            }
        }
        // Only live pairs carry over, keeping the indexes in the next poll list in step with
        // pairs.
        pairs = std::move(open);
        // New connections are added after pumping, so the index arithmetic above matches this
        // pass's poll list.
        if (watched[1].revents != 0) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in target = loopback(targetPort_);
            // A failed connect to the target closes the accepted client, so that client sees its
            // connection end.
            if (server < 0 ||
                ::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
                ::close(client);
                if (server >= 0) ::close(server);
                continue;
            }
            // Relayed writes must go out as they come: with Nagle's algorithm each request
            // would wait for the peer's delayed acknowledgement.
            const int noDelay = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
            ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
            pairs.push_back({client, server});
        }
    }
    // Once the loop exits, every pair still open is closed here, because the destructor closes
    // only the listener and the pipe.
    for (const Pair& pair : pairs) {
        ::close(pair.client);
        ::close(pair.server);
    }
}

}  // namespace metrovane::testing
