/*
 * Runs a program as a child process and captures its standard output and error through two pipes.
 * The constructor builds argv and a full environment (the parent's, with the given entries laid
 * over it), forks and execs, and the parent keeps the read ends. pump polls both read ends,
 * appends what arrives and closes a stream at its end; waitForOutput and finish loop over pump
 * until their condition is met or time runs out. finish reaps the child and records that, while
 * the destructor kills and reaps a child that finish never collected.
 */
#include "ChildProcess.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace PramoServiceTests {

// The variable's words in order, or nothing when it is unset.
std::vector<std::string> emulatorPrefix() {
    std::vector<std::string> words;
    if (const char* emulator = std::getenv("PRAMO_TEST_EMULATOR")) {
        std::istringstream stream(emulator);
        std::string word;
        while (stream >> word) words.push_back(word);
    }
    return words;
}

ChildProcess::ChildProcess(std::vector<std::string> arguments,
                           const std::map<std::string, std::string>& environment,
                           bool targetProgram) {
    if (targetProgram) {
        auto prefix = emulatorPrefix();
        arguments.insert(arguments.begin(), prefix.begin(), prefix.end());
    }
    // Starting from the parent's environ and laying `environment` over it keeps everything else
    // the parent has. The map lets a given name such as PATH replace the inherited one, and it
    // sorts the entries. An inherited entry without '=' is dropped.
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : environment) merged[name] = value;
    std::vector<std::string> environmentText;
    for (const auto& [name, value] : merged) environmentText.push_back(name + "=" + value);

    // argv and envp point into the buffers of `arguments` and environmentText. Both are locals
    // that stay unchanged until execvpe, so the pointers stay valid.
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environmentText) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    // In the child, the write ends become stdout and stderr, and then all four pipe descriptors
    // are closed. This leaves only descriptors 1 and 2 on the pipes, so the parent sees end of
    // file once they are closed.
    if (pid_ == 0) {
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        ::close(errPipe[0]);
        ::close(errPipe[1]);
        // The PATH of the child decides where a bare program name is found.
        for (char* entry : envp) {
            // entry + 5 skips the five characters of "PATH=". setenv changes only the child's own
            // environment, since this runs after fork.
            if (entry != nullptr && std::string(entry).starts_with("PATH="))
                ::setenv("PATH", entry + 5, 1);
        }
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // Only the read ends are kept. The parent closed its write ends above, and that is what lets a
    // read return end of file when the child's side closes.
    outFd_ = outPipe[0];
    errFd_ = errPipe[0];
}

// A child that finish has not reaped is killed and reaped here, so no zombie is left. Any
// descriptor still open is closed either way.
ChildProcess::~ChildProcess() {
    if (!finished_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0) ::close(outFd_);
    if (errFd_ >= 0) ::close(errFd_);
}

// Waits up to timeoutMs for either stream to be readable, then reads at most 64 KiB from each one
// that reported an event. It returns false when both streams are already closed, or on a timeout
// or poll error. A read of zero bytes or an error closes that stream and sets it to -1, which is
// how the loops in waitForOutput and finish learn that output has ended.
bool ChildProcess::pump(int timeoutMs) {
    std::vector<pollfd> waiting;
    if (outFd_ >= 0) waiting.push_back({outFd_, POLLIN, 0});
    if (errFd_ >= 0) waiting.push_back({errFd_, POLLIN, 0});
    if (waiting.empty()) return false;
    if (::poll(waiting.data(), waiting.size(), timeoutMs) <= 0) return false;
    for (const auto& entry : waiting) {
        if (entry.revents == 0) continue;
        char buffer[65536];
        const ssize_t count = ::read(entry.fd, buffer, sizeof buffer);
        const bool isOut = entry.fd == outFd_;
        if (count <= 0) {
            ::close(entry.fd);
            (isOut ? outFd_ : errFd_) = -1;
        } else {
            (isOut ? out_ : err_).append(buffer, static_cast<std::size_t>(count));
        }
    }
    return true;
}

// The time left is recomputed each round, so several partial reads share one deadline: with 30 s
// and a first pump lasting 2 s, the next poll waits at most 28 s. Only standard output is
// searched. The wait gives up early once both streams are closed, since no more output can come.
bool ChildProcess::waitForOutput(const std::string& text, std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (out_.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || (outFd_ < 0 && errFd_ < 0)) return false;
        pump(static_cast<int>(left.count()));
    }
    return true;
}

// Both pipes are drained until they reach end of file, so a child that is blocked on a full pipe
// can go on and finish. On timeout the child is killed and the loop is left. waitpid then reaps
// it, and finished_ stops the destructor from signalling a pid that has already been reaped.
ChildResult ChildProcess::finish(std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (outFd_ >= 0 || errFd_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid_, SIGKILL);
            break;
        }
        pump(static_cast<int>(left.count()));
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    finished_ = true;
    ChildResult result;
    // Only a normal exit yields a status, so a child killed here at the timeout reports -1.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = out_;
    result.err = err_;
    return result;
}

}  // namespace PramoServiceTests
