/*
 * Runs one job's loopback listener. The constructor binds, listens, arms the deadline watch and
 * starts accepting. A peer not owned by the target's user is closed and the accept repeats, while
 * the first admitted one is moved into a Session whose incoming chunks push deadlineAt_ later.
 */
#include "runtime/Server.hpp"

#include <chrono>
#include <stdexcept>

#include "cli/Log.hpp"
#include "runtime/PeerAdmission.hpp"
#include "session/Session.hpp"

namespace PramoService::SocketCommunication {

using Logger::Log;

Server::Server(asio::io_context& ioContext, std::uint16_t port,
               const std::shared_ptr<InputOptions::InputParser>& inputParser)
    : acceptor_(ioContext), socket_(ioContext), ioContext_(ioContext), deadline_(ioContext) {
    // Loopback only: the application runs on this device, and an agent that writes files on
    // request must not take connections from the network.
    const asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen(4096);
    // The expires_at call in doAccept cancels this wait; the handler ignores the error, so
    // checkDeadline runs, finds the deadline ahead and waits again.
    deadline_.async_wait([this](const asio::error_code&) { checkDeadline(); });
    doAccept(inputParser);
}

Server::~Server() {
    deadline_.cancel();
    asio::error_code ignored;
    socket_.close(ignored);
    acceptor_.close(ignored);
}

void Server::doAccept(const std::shared_ptr<InputOptions::InputParser>& inputParser) {
    // jobDeadline is 5 s, so with no admitted peer and no data the job ends 5 s after this.
    deadlineAt_ = std::chrono::steady_clock::now() + jobDeadline;
    deadline_.expires_at(deadlineAt_);
    acceptOne(inputParser);
}

// Takes connections until one comes from the target's own user, all under the one deadline
// set by doAccept; that one becomes the session and no further connection is accepted.
void Server::acceptOne(const std::shared_ptr<InputOptions::InputParser>& inputParser) {
    acceptor_.async_accept(socket_, [this, &inputParser](const asio::error_code& error) {
        const Log log(inputParser->isVerboseMode());
        // An accept error only logs and stops accepting; the deadline watch then ends the job.
        if (error) {
            Log::error(Log::StringFormat("doAccept - Error accepting connection. error Message: %s",
                                         error.message().c_str()));
            return;
        }
        if (const auto refusal = PeerAdmission::refusalFor(socket_, inputParser->getPID())) {
            Log::error(*refusal);
            asio::error_code ignored;
            socket_.close(ignored);
            acceptOne(inputParser);
            return;
        }
        log.info("Accepted connection from tarsel application");
        // socket_ is moved into the Session and no new accept is started, so later connections get
        // no answer.
        auto session = std::make_shared<Session>(
            ioContext_, std::move(socket_), inputParser,
            [this](std::chrono::steady_clock::time_point arrival) { extendDeadline(arrival); });
        session->start();
    });
}

void Server::checkDeadline() {
    if (std::chrono::steady_clock::now() < deadlineAt_) {
        deadline_.expires_at(deadlineAt_);
        deadline_.async_wait([this](const asio::error_code&) { checkDeadline(); });
        return;
    }
    // Throws out of the event loop's run, ending the job.
    throw std::runtime_error(
        "checkDeadline() - Closing connection since the deadline to complete operation has "
        "expired\n");
}

void Server::extendDeadline(std::chrono::steady_clock::time_point arrival) {
    deadlineAt_ = arrival + jobDeadline;
}

}  // namespace PramoService::SocketCommunication
