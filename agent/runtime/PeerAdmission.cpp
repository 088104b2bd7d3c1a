#include "runtime/PeerAdmission.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "cli/Log.hpp"
#include "utils/FileDescriptor.hpp"
#include "utils/ProcessStatus.hpp"
#include "utils/TcpSocketTable.hpp"

namespace PramoService::SocketCommunication {

namespace {

using Logger::Log;
using Utils::FileDescriptor;
using Utils::ProcessStatus;
using Utils::TcpSocketTable;

// The whole text of a file under /proc; empty when it cannot be read.
std::optional<std::string> readProcFile(const std::string& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.isValid()) {
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    while (true) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count == 0) {
            return text;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
}

TcpSocketTable::Endpoint tableEndpoint(const asio::ip::tcp::endpoint& endpoint) {
    return {endpoint.address().to_v4().to_bytes(), endpoint.port()};
}

std::string known(const std::optional<unsigned>& user, const char* unknown) {
    return user ? std::to_string(*user) : unknown;
}

}  // namespace

std::optional<std::string> PeerAdmission::refusalFor(const asio::ip::tcp::socket& connection,
                                                     int targetPid) {
    asio::error_code error;
    const auto peer = connection.remote_endpoint(error);
    const auto local = error ? asio::ip::tcp::endpoint() : connection.local_endpoint(error);
    if (error || !peer.address().is_v4() || !local.address().is_v4()) {
        return "doAccept - Refused connection from an unknown peer";
    }
    // The peer's own socket is the entry seen from its side: its local address is the peer's,
    // its remote address the agent's. It is in the IPv6 table when the peer connected through
    // a dual-stack IPv6 socket.
    std::optional<unsigned> owner;
    for (const char* path : TcpSocketTable::paths) {
        if (const auto table = readProcFile(path)) {
            owner = TcpSocketTable::findOwner(*table, tableEndpoint(peer), tableEndpoint(local));
        }
        if (owner) {
            break;
        }
    }
    std::optional<unsigned> target;
    if (const auto status = readProcFile(ProcessStatus::pathFor(targetPid))) {
        target = ProcessStatus::effectiveUid(*status);
    }
    if (owner && target && *owner == *target) {
        return std::nullopt;
    }
    const std::string peerText = peer.address().to_string() + ":" + std::to_string(peer.port());
    return Log::StringFormat(
        "doAccept - Refused connection from %s of user %s; the target's user is %s",
        peerText.c_str(), known(owner, "unknown").c_str(), known(target, "unknown").c_str());
}

}  // namespace PramoService::SocketCommunication
