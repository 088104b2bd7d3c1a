#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace PramoService::Utils {

// Reads the kernel's table of IPv4 TCP sockets (the text of /proc/net/tcp) for the user that
// owns one socket, named by its local and remote endpoints.
class TcpSocketTable {
  public:
    struct Endpoint {
        std::array<unsigned char, 4> address;  // in network order: 127.0.0.1 is {127, 0, 0, 1}
        std::uint16_t port;
    };

    // The owner's user id; empty when no live socket has exactly these endpoints.
    static std::optional<unsigned> findOwner(std::string_view table, const Endpoint& local,
                                             const Endpoint& remote);

    static constexpr const char* path = "/proc/net/tcp";
};

}  // namespace PramoService::Utils
