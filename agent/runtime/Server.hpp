#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <memory>

#include "cli/InputParser.hpp"

namespace PramoService::SocketCommunication {

// The listener of one job: accepts exactly one connection into a Session and ends the job
// when its deadline passes.
class Server {
  public:
    Server(asio::io_context& ioContext, std::uint16_t port,
           const std::shared_ptr<InputOptions::InputParser>& inputParser);
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server();

    void doAccept(const std::shared_ptr<InputOptions::InputParser>& inputParser);
    void checkDeadline();

    static constexpr std::chrono::seconds jobDeadline{5};

  private:
    void acceptOne(const std::shared_ptr<InputOptions::InputParser>& inputParser);
    // Data still arriving keeps a long transfer alive: the deadline restarts at every chunk.
    // Only the time is noted here; the timer catches up when it fires, so a chunk costs no
    // timer cancellation and no extra handler.
    void extendDeadline(std::chrono::steady_clock::time_point arrival);

    asio::ip::tcp::acceptor acceptor_;
    asio::ip::tcp::socket socket_;
    asio::io_context& ioContext_;
    asio::steady_timer deadline_;
    std::chrono::steady_clock::time_point deadlineAt_{};
};

}  // namespace PramoService::SocketCommunication
