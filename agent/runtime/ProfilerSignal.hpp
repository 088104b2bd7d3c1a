#pragma once

#include <asio/io_context.hpp>
#include <cstdint>
#include <memory>

#include "cli/InputParser.hpp"

namespace PramoService {

// Queues the job that tells the target, with a queued SIGUSR1 whose value is the port, where
// to connect. It runs once the event loop runs, after the listener is ready.
void enqueueProfilerSignalJob(asio::io_context& ioContext, std::uint16_t port,
                              const std::shared_ptr<InputOptions::InputParser>& inputParser);

}  // namespace PramoService
