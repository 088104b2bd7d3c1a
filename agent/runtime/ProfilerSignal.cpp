/*
 * Posts a task to the event loop that sends the target process a queued SIGUSR1 whose value is the
 * listening port, telling it where to connect.
 */
#include "runtime/ProfilerSignal.hpp"

#include <asio/post.hpp>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

#include "cli/Log.hpp"

namespace PramoService {

using Logger::Log;

void enqueueProfilerSignalJob(asio::io_context& ioContext, std::uint16_t port,
                              const std::shared_ptr<InputOptions::InputParser>& inputParser) {
    // The parser is captured by reference, so the caller's shared_ptr must still exist when the
    // loop runs this task.
    asio::post(ioContext, [port, &inputParser] {
        const Log log(inputParser->isVerboseMode());
        const int pid = inputParser->getPID();
        log.info(
            Log::StringFormat("Sending profiler signal to target process with pid %d on port %d",
                              pid, static_cast<int>(port)));
        sigval value{};
        value.sival_int = port;
        // A failed send throws out of the handler and out of the event loop's run.
        if (sigqueue(pid, SIGUSR1, value) == -1) {
            throw std::runtime_error(std::string("Sending profiler signal to target failed: ") +
                                     std::strerror(errno));
        }
    });
}

}  // namespace PramoService
