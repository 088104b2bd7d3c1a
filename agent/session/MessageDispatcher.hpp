#pragma once

#include <string>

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
};

}  // namespace PramoService::SocketCommunication
