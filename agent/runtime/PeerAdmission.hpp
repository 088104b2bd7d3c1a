#pragma once

#include <asio/ip/tcp.hpp>
#include <optional>
#include <string>

namespace PramoService::SocketCommunication {

// Decides whether an accepted connection may talk to the agent: only when the socket at its
// other end belongs to the target process's effective user. Whatever cannot be established
// (no entry for the peer's socket, an unreadable target) refuses the connection.
class PeerAdmission {
  public:
    // Empty when the peer is admitted; otherwise the line that reports the refusal.
    static std::optional<std::string> refusalFor(const asio::ip::tcp::socket& connection,
                                                 int targetPid);
};

}  // namespace PramoService::SocketCommunication
