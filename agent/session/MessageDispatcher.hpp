#pragma once

#include <string>
#include <string_view>

#include "cli/InputParser.hpp"

namespace PramoService::SocketCommunication {

// Chooses what a received control message calls for, by its text alone; the Session carries
// the choice out. Kept free of sockets so any text can be fed in.
class MessageDispatcher {
  public:
    enum class Action {
        answerHello,
        requestStartProfiling,
        requestStopProfiling,
        requestHeapInfo,
        sayBye,
        reportNotInProgress,
        reportAlreadyInProgress,
        reportStarted,
        reportStoppedAndRead,
        receiveTraceMetadata,
        receiveHeapMetadata,
        ignore,
    };

    static std::string toLower(const std::string& message);
    // `lowered` is the message after toLower.
    static Action dispatch(const std::string& lowered, const InputOptions::InputParser& options);
    // The control message the agent writes for an action; empty when it writes none (the
    // metadata acknowledgements depend on the parse and are written by the metadata step).
    static std::string_view answerFor(Action action);
};

}  // namespace PramoService::SocketCommunication
