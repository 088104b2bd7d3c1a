#pragma once

#include <atomic>
#include <thread>

namespace metrovane::testing {

// Relays TCP connections from a fixed port on 127.0.0.1 to another local port. The test build
// of the emitter has its endpoints compiled in on a fixed port, while the ingestion stand-in
// listens on a port the system picks; TLS passes through untouched, so the client still
// verifies the stand-in's certificate.
class TcpRelay {
  public:
    // Throws when the fixed port cannot be bound.
    TcpRelay(unsigned short listenPort, unsigned short targetPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

  private:
    void run();

    int listener_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    unsigned short targetPort_;
    std::thread thread_;
};

}  // namespace metrovane::testing
