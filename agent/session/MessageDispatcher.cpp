/*
 * Maps a lowercased control message to the action the session takes, and an action to the reply
 * the agent writes. Fixed messages must match exactly; the two metadata announcements are
 * recognised only by their keyword prefix, and any other text is ignored.
 */
#include "session/MessageDispatcher.hpp"

#include <cctype>

#include "session/MetadataParser.hpp"

namespace PramoService::SocketCommunication {

std::string MessageDispatcher::toLower(const std::string& message) {
    std::string lowered(message);
    for (char& byte : lowered) {
        // Casting to unsigned char first keeps tolower defined for bytes above 127.
        byte = static_cast<char>(std::tolower(static_cast<unsigned char>(byte)));
    }
    return lowered;
}

MessageDispatcher::Action MessageDispatcher::dispatch(const std::string& lowered,
                                                      const InputOptions::InputParser& options) {
    if (lowered == "hello") {
        return Action::answerHello;
    }
    // After the handshake the options pick one request: start, then stop, both only in CPU mode,
    // then heap summary, otherwise bye.
    if (lowered == "handshake-success-ack") {
        if (options.shouldStartProfiling() && options.isCPUMode()) {
            return Action::requestStartProfiling;
        }
        if (options.shouldStopProfiling() && options.isCPUMode()) {
            return Action::requestStopProfiling;
        }
        if (options.shouldGetJavaScriptHeapSummary()) {
            return Action::requestHeapInfo;
        }
        return Action::sayBye;
    }
    if (lowered == "profiling-not-in-progress") {
        return Action::reportNotInProgress;
    }
    if (lowered == "profiling-in-progress") {
        return Action::reportAlreadyInProgress;
    }
    if (lowered == "profiling-started") {
        return Action::reportStarted;
    }
    if (lowered == "profiling-stopped") {
        return Action::reportStoppedAndRead;
    }
    // Only the prefix is checked here; MetadataParser judges the rest.
    if (lowered.starts_with(MetadataParser::traceKeyword)) {
        return Action::receiveTraceMetadata;
    }
    if (lowered.starts_with(MetadataParser::heapKeyword)) {
        return Action::receiveHeapMetadata;
    }
    return Action::ignore;
}

std::string_view MessageDispatcher::answerFor(Action action) {
    switch (action) {
        case Action::answerHello:
            return "hello";
        case Action::requestStartProfiling:
            return "start-profiling";
        case Action::requestStopProfiling:
            return "stop-profiling";
        case Action::requestHeapInfo:
            return "get-js-heapinfo";
        case Action::sayBye:
            return "bye";
        // Reporting, metadata and ignore actions land here and get an empty answer.
        default:
            return {};
    }
}

}  // namespace PramoService::SocketCommunication
