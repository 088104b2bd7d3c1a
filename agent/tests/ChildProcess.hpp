#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace PramoServiceTests {

struct ChildResult {
    int exitStatus = -1;  // -1 when killed by a signal
    std::string out;
    std::string err;
};

// A program run as a child process with captured standard output and error. Programs built
// for the target are prefixed with the emulator named in PRAMO_TEST_EMULATOR (empty natively).
class ChildProcess {
  public:
    ChildProcess(std::vector<std::string> arguments,
                 const std::map<std::string, std::string>& environment, bool targetProgram = true);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    pid_t getPid() const { return pid_; }
    // Reads standard output until it holds `text`; false on timeout or end of output.
    bool waitForOutput(const std::string& text, std::chrono::seconds timeout);
    // Collects both streams to their end and the exit status; kills the child on timeout.
    ChildResult finish(std::chrono::seconds timeout = std::chrono::seconds(40));

  private:
    bool pump(int timeoutMs);

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string out_;
    std::string err_;
    bool finished_ = false;
};

std::vector<std::string> emulatorPrefix();

}  // namespace PramoServiceTests
