#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "UniqueFd.hpp"

namespace testkit {

struct ChildOptions {
    // arguments[0] is a path, or a bare name looked up in the child's own PATH.
    std::vector<std::string> arguments{};
    // Set on top of the test's own environment (an empty value sets the empty text).
    std::map<std::string, std::string> environment{};
    // Removed from it.
    std::vector<std::string> unset{};
    // Standard input a pipe the test writes to; otherwise /dev/null.
    bool inputPipe = false;
    // Already in the input pipe when the child starts (at most the pipe's capacity).
    std::string waitingInput{};
    // Standard error passed through to the test's own instead of captured.
    bool inheritError = false;
};

struct ChildResult {
    int exitStatus = -1;  // -1 when ended by a signal
    int signal = 0;       // the ending signal, or 0
    std::string out;
    std::string err;
    long peakResidentKiB = 0;  // the child's ru_maxrss
};

// A program run as a child process. Standard output and error are collected by polling
// whenever the test waits or writes, so a child that writes much while it reads its input
// never blocks against the test. Every wait is bounded. A child still running when this
// object goes away is killed and reaped, so a test that fails or throws leaves nothing behind.
class ChildProcess {
  public:
    explicit ChildProcess(ChildOptions options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Writes all of `bytes` to standard input, collecting output meanwhile; throws when the
    // child has closed its input or does not read within `timeout`.
    void write(std::string_view bytes,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(30000));
    void closeInput() { input_.reset(); }

    // Waits until standard output holds `text` `count` times; false on time-out or end of output.
    bool waitForOutput(std::string_view text, std::chrono::milliseconds timeout, int count = 1);
    // Waits for a whole line of standard output that starts with `prefix`, and returns the rest
    // of it; nothing on time-out or end of output.
    std::optional<std::string> waitForLine(std::string_view prefix,
                                           std::chrono::milliseconds timeout);
    const std::string& output() const { return out_; }
    const std::string& errorOutput() const { return err_; }

    // The exit status (-1 for a signal) once the child has ended within `timeout`.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    // Waits for the end (killing the child on time-out), reads what is left of its output,
    // and reaps it.
    ChildResult finish(std::chrono::milliseconds timeout = std::chrono::milliseconds(40000));
    void sendSignal(int signal);

  private:
    bool pump(int timeoutMs, int writableFd = -1);
    bool tryReap();
    void drainAvailable();

    pid_t pid_ = -1;
    UniqueFd input_;
    UniqueFd outFd_;
    UniqueFd errFd_;
    std::string out_;
    std::string err_;
    bool reaped_ = false;
    int status_ = 0;
    long peakResidentKiB_ = 0;
};

// How often `text` occurs in `haystack`.
int occurrences(std::string_view haystack, std::string_view text);

}  // namespace testkit
