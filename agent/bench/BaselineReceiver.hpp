#pragma once

#include <cstdint>
#include <string>

namespace PramoServiceBench {

// The reference receiver the agent is measured against: one blocking connection, a plain loop
// of 1024-byte read(2) calls and buffered stdio writes to the file, then the same confirmation
// the agent sends, so the sender's stopwatch covers the same work on both sides.
class BaselineReceiver {
  public:
    BaselineReceiver();  // listens on an ephemeral port of 127.0.0.1
    BaselineReceiver(const BaselineReceiver&) = delete;
    BaselineReceiver& operator=(const BaselineReceiver&) = delete;
    ~BaselineReceiver();

    int getPort() const { return port_; }
    // Returns the number of bytes stored.
    std::int64_t receive(std::int64_t size, const std::string& path);

  private:
    int listenFd_ = -1;
    int port_ = 0;
};

}  // namespace PramoServiceBench
