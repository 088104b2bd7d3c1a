#pragma once

namespace PramoService::SocketCommunication {

// Every end of a session is an end of the process; flushing first keeps result lines.
class ProcessExit {
  public:
    [[noreturn]] static void now(int status);
};

}  // namespace PramoService::SocketCommunication
