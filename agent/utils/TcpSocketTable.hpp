#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace PramoService::Utils {

// Reads one of the kernel's tables of TCP sockets (the text of /proc/net/tcp or /proc/net/tcp6)
// for the user that owns one socket, named by its local and remote IPv4 endpoints. The IPv6
// table lists an IPv4 endpoint v4-mapped (::ffff:a.b.c.d): that is how a dual-stack IPv6
// socket connected to an IPv4 address appears.
class TcpSocketTable {
  public:
    struct Endpoint {
        std::array<unsigned char, 4> address;  // in network order: 127.0.0.1 is {127, 0, 0, 1}
        std::uint16_t port;
    };

    // The owner's user id; empty when no live socket has exactly these endpoints.
    static std::optional<unsigned> findOwner(std::string_view table, const Endpoint& local,
                                             const Endpoint& remote);

    // Where the kernel lists the sockets: IPv4 ones, then IPv6 ones.
    static constexpr std::array<const char*, 2> paths{"/proc/net/tcp", "/proc/net/tcp6"};
};

}  // namespace PramoService::Utils
