#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace PramoServiceBench {

struct ProgramOutcome {
    int exitStatus = -1;           // -1 when ended by a signal
    long peakResidentKiB = 0;      // ru_maxrss of the reaped child
    long sampledHighWaterKiB = 0;  // last VmHWM read from /proc while it ran
    std::string out;
};

// A child program with its standard output on a pipe (standard error is inherited). Finishing
// samples its VmHWM while it runs and reaps it with wait4 for its own peak resident size.
class SpawnedProgram {
  public:
    SpawnedProgram(const std::vector<std::string>& arguments, const std::string& pathVariable = "");
    SpawnedProgram(const SpawnedProgram&) = delete;
    SpawnedProgram& operator=(const SpawnedProgram&) = delete;
    ~SpawnedProgram();

    pid_t getPid() const { return pid_; }
    // Reads standard output until a line starts with `prefix`; returns the rest of that line.
    std::string waitForLine(const std::string& prefix);
    ProgramOutcome finish();

  private:
    bool readSome();

    pid_t pid_ = -1;
    int outFd_ = -1;
    std::string out_;
    std::size_t scanned_ = 0;
};

std::string reportValue(const std::string& output, const std::string& key);

}  // namespace PramoServiceBench
