/*
 * Runs a child program with its standard output on a pipe and collects that output into one
 * growing buffer. While the child runs, callers may pull lines that start with a given prefix.
 * finish then drains the pipe to end of file, samples the child's peak memory from /proc along the
 * way and reaps it. The destructor kills and reaps a child that was not finished. reportValue
 * afterwards picks key=value lines out of the collected text.
 */
#include "SpawnedProgram.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace PramoServiceBench {

namespace {

long highWaterKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // stol skips the whitespace after the tag and stops at the unit, so "VmHWM:   5120 kB"
        // gives 5120; a missing file or line gives 0.
        if (line.starts_with("VmHWM:")) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

}  // namespace

SpawnedProgram::SpawnedProgram(const std::vector<std::string>& arguments,
                               const std::string& pathVariable) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        if (!pathVariable.empty()) {
            ::setenv("PATH", pathVariable.c_str(), 1);
        }
        std::vector<char*> argv;
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    outFd_ = pipeFds[0];
}

SpawnedProgram::~SpawnedProgram() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0) {
        ::close(outFd_);
    }
}

bool SpawnedProgram::readSome() {
    char buffer[4096];
    const ssize_t count = ::read(outFd_, buffer, sizeof buffer);
    if (count <= 0) {
        return false;
    }
    out_.append(buffer, static_cast<std::size_t>(count));
    return true;
}

std::string SpawnedProgram::waitForLine(const std::string& prefix) {
    for (;;) {
        // Searching from one byte before scanned_ lets the newline that ended the last returned
        // line match. Example: out_ "x\nport=5\n" with prefix "port=" matches at 1, so begin is 7
        // and end is 8; "5" is returned and scanned_ becomes 9.
        const auto at = out_.find("\n" + prefix, scanned_ == 0 ? 0 : scanned_ - 1);
        if (out_.starts_with(prefix) || at != std::string::npos) {
            const std::size_t begin = (out_.starts_with(prefix) ? 0 : at + 1) + prefix.size();
            const auto end = out_.find('\n', begin);
            if (end != std::string::npos) {
                scanned_ = end + 1;
                return out_.substr(begin, end - begin);
            }
        }
        if (!readSome()) {
            throw std::runtime_error("no line starting with " + prefix);
        }
    }
}

ProgramOutcome SpawnedProgram::finish() {
    ProgramOutcome outcome;
    // Sample the high-water mark until the output closes, which happens at exit.
    for (;;) {
        // A zero reading, meaning no file or no VmHWM line, leaves the last positive sample in
        // place.
        if (const long sample = highWaterKiB(pid_); sample > 0) {
            outcome.sampledHighWaterKiB = sample;
        }
        pollfd waiting{outFd_, POLLIN, 0};
        if (::poll(&waiting, 1, 5) > 0 && !readSome()) {
            break;
        }
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid_, &status, 0, &usage);
    pid_ = -1;
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.peakResidentKiB = usage.ru_maxrss;
    outcome.out = out_;
    return outcome;
}

std::string reportValue(const std::string& output, const std::string& key) {
    std::istringstream lines(output);
    std::string line;
    std::string value;
    while (std::getline(lines, line)) {
        if (line.starts_with(key + "=")) {
            value = line.substr(key.size() + 1);
        }
    }
    return value;
}

}  // namespace PramoServiceBench
