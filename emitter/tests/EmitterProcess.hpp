#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace metrovane::testing {

// The emitter as a child process: its standard input a pipe the test writes to, its standard
// output and error collected as text. The child is killed on destruction.
class EmitterProcess {
  public:
    // Runs `executable` with the test's environment plus `environment` (an empty value sets
    // the variable to the empty text); names in `unset` are removed. `waitingInput` is in
    // the pipe before the process starts (at most the pipe's capacity).
    EmitterProcess(const std::string& executable,
                   const std::map<std::string, std::string>& environment,
                   const std::vector<std::string>& unset = {},
                   const std::string& waitingInput = {});
    ~EmitterProcess();
    EmitterProcess(const EmitterProcess&) = delete;
    EmitterProcess& operator=(const EmitterProcess&) = delete;

    void write(const std::string& bytes);
    void closeInput();

    // Waits until the output holds `text` (count times); false on time-out.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout, int count = 1);
    std::string output() const;
    pid_t pid() const { return pid_; }

    // The exit status once the process has ended within `timeout`, else nothing.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);

  private:
    void collectOutput();

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::optional<int> exitStatus_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string collected_;
    std::thread reader_;
};

// How often `text` occurs in `haystack`.
int occurrences(const std::string& haystack, const std::string& text);

}  // namespace metrovane::testing
