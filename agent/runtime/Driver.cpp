/*
 * Runs the requested command. Help takes precedence, then version; otherwise a profiling job
 * serves one event loop on either a fixed port or a free one.
 */
#include "runtime/Driver.hpp"

#include <asio/io_context.hpp>
#include <cstdint>

#include "cli/Help.hpp"
#include "cli/Version.hpp"
#include "runtime/ProfilerSignal.hpp"
#include "runtime/Server.hpp"
#include "utils/Helper.hpp"

namespace PramoService {

namespace {
constexpr std::uint16_t defaultPort = 9091;
}

void processCommand(const std::shared_ptr<InputOptions::InputParser>& parser) {
    if (!parser) {
        return;
    }
    if (parser->getDisplayHelp()) {
        DisplayHelp::Help::display();
    } else if (parser->getDisplayVersion()) {
        Version::Version::display();
    } else {
        processProfilerJob(parser);
    }
}

void processProfilerJob(const std::shared_ptr<InputOptions::InputParser>& parser) {
    // The free port from the helper is narrowed to 16 bits to match the type of defaultPort.
    const auto port = parser->shouldUseDynamicPorting()
                          ? static_cast<std::uint16_t>(Utils::Helper::getFreePort())
                          : defaultPort;
    asio::io_context ioContext;
    SocketCommunication::Server server(ioContext, port, parser);
    // The server and the signal job get the same port and io_context, and nothing happens until
    // run() drives them.
    enqueueProfilerSignalJob(ioContext, port, parser);
    // Errors raised by handlers (deadline, failed signal) leave run() and end the job.
    ioContext.run();
}

}  // namespace PramoService
