/*
 * Starts a program with fork and execve. Its standard input comes from a pipe or /dev/null, and
 * its standard output, plus its standard error unless inherited, is collected through pipes that
 * pump() reads. pump() polls the open read ends, appends what arrives to out_ and err_, and closes
 * an end at end of file. write, waitForOutput, waitForLine and waitForExit each loop over pump()
 * until their condition holds or their deadline passes, so output keeps being read while the test
 * waits. tryReap() records the exit status and peak memory once, and finish() combines waiting,
 * killing on time-out and a last read into a ChildResult.
 */
#include "ChildProcess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace testkit {
namespace {

using Clock = std::chrono::steady_clock;

// Appends the text for the current errno, so it must be built right after the failing call.
std::runtime_error systemError(const std::string& action) {
    return std::runtime_error(action + ": " + std::strerror(errno));
}

// Clamped at 0, which doubles as the sign that the deadline has passed and as a poll timeout that
// does not wait.
int millisecondsLeft(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Starts from this process's environ, where emplace keeps the first of any duplicate names. It
// removes unset before applying environment, so a name in both lists ends up set.
std::map<std::string, std::string> mergedEnvironment(const ChildOptions& options) {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string_view::npos)
            merged.emplace(std::string(text.substr(0, equals)),
                           std::string(text.substr(equals + 1)));
    }
    for (const auto& name : options.unset) merged.erase(name);
    for (const auto& [name, value] : options.environment) merged[name] = value;
    return merged;
}

// Resolved before the fork, from the child's PATH, so the child only has to exec.
std::string resolveProgram(const std::string& program,
                           const std::map<std::string, std::string>& environment) {
    // A name containing a slash is used as given. Otherwise each PATH entry is tried in order, an
    // empty entry meaning the current folder: for PATH=/usr/bin::/bin and cat, the candidates are
    // /usr/bin/cat, ./cat and /bin/cat. With no executable match, the bare name goes to execve
    // unchanged.
    if (program.find('/') != std::string::npos) return program;
    const auto path = environment.find("PATH");
    if (path == environment.end()) return program;
    std::string_view rest = path->second;
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string folder(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return program;
}

// Both ends are close-on-exec, so the child keeps only the copies dup2 places on 0, 1 and 2, which
// do not carry the flag.
void makePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw systemError("pipe2");
    readEnd.reset(ends[0]);
    writeEnd.reset(ends[1]);
}

}  // namespace

ChildProcess::ChildProcess(ChildOptions options) {
    if (options.arguments.empty()) throw std::invalid_argument("ChildProcess: no program");
    const auto environment = mergedEnvironment(options);
    const std::string program = resolveProgram(options.arguments.front(), environment);

    std::vector<std::string> environmentText;
    for (const auto& [name, value] : environment) environmentText.push_back(name + "=" + value);
    std::vector<char*> argv;
    // argv points into options.arguments and envp into environmentText, both owned by this
    // constructor, so they stay valid through fork and exec.
    for (auto& argument : options.arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environmentText) envp.push_back(entry.data());
    envp.push_back(nullptr);

    UniqueFd childInput;
    if (options.inputPipe) {
        // The test keeps the write end in input_, while the read end goes to the child.
        makePipe(childInput, input_);
        // This blocking write happens before the child exists, so input larger than the pipe's
        // capacity would hang here.
        if (!options.waitingInput.empty() &&
            ::write(input_.get(), options.waitingInput.data(), options.waitingInput.size()) !=
                static_cast<ssize_t>(options.waitingInput.size()))
            throw systemError("write waiting input");
        // Writes never block: write() collects output while the child is slow to read.
        if (::fcntl(input_.get(), F_SETFL, O_NONBLOCK) != 0) throw systemError("fcntl");
    } else {
        // Without a pipe, the child reads end of file at once.
        childInput.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        if (!childInput.isOpen()) throw systemError("open /dev/null");
    }
    UniqueFd childOut;
    UniqueFd childErr;
    // The parent keeps the read ends in outFd_ and errFd_. childInput, childOut and childErr close
    // when the constructor returns, so the parent holds no write end and sees end of file once
    // every holder of the pipes has exited.
    makePipe(outFd_, childOut);
    if (!options.inheritError) makePipe(errFd_, childErr);

    pid_ = ::fork();
    if (pid_ < 0) throw systemError("fork");
    // In the child, SIGPIPE goes back to its default, because an ignored disposition survives exec
    // and an earlier ChildProcess sets SIG_IGN in this process. The pipes are then placed on 0, 1
    // and 2 before exec, with 127 as the exit status when exec fails.
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::signal(SIGPIPE, SIG_DFL);
        ::dup2(childInput.get(), STDIN_FILENO);
        ::dup2(childOut.get(), STDOUT_FILENO);
        // With inheritError set, the child writes to the test's own standard error.
        if (childErr.isOpen()) ::dup2(childErr.get(), STDERR_FILENO);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    // A child that is gone must not end the test with SIGPIPE on a write to its input.
    ::signal(SIGPIPE, SIG_IGN);
}

// The blocking waitpid after SIGKILL leaves no zombie behind.
ChildProcess::~ChildProcess() {
    if (!reaped_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

// Skipped once the child is reaped, since its pid may then belong to another process.
void ChildProcess::sendSignal(int signal) {
    if (!reaped_) ::kill(pid_, signal);
}

// One poll round: waits up to timeoutMs for readable output or, when writableFd is given, for room
// to write there. Returns false when nothing is left to poll or when poll times out or fails.
bool ChildProcess::pump(int timeoutMs, int writableFd) {
    std::vector<pollfd> waiting;
    if (outFd_.isOpen()) waiting.push_back({outFd_.get(), POLLIN, 0});
    if (errFd_.isOpen()) waiting.push_back({errFd_.get(), POLLIN, 0});
    if (writableFd >= 0) waiting.push_back({writableFd, POLLOUT, 0});
    if (waiting.empty()) return false;
    if (::poll(waiting.data(), waiting.size(), timeoutMs) <= 0) return false;
    for (const auto& entry : waiting) {
        // writableFd is watched only to wake the caller, and nothing is read from it.
        if (entry.revents == 0 || entry.fd == writableFd) continue;
        char buffer[65536];
        const ssize_t count = ::read(entry.fd, buffer, sizeof buffer);
        const bool isOut = entry.fd == outFd_.get();
        // End of file (0) or a read error closes that end and drops it from later polls;
        // waitForOutput and waitForLine treat a closed outFd_ as the end of output.
        if (count <= 0) {
            (isOut ? outFd_ : errFd_).reset();
        } else {
            (isOut ? out_ : err_).append(buffer, static_cast<std::size_t>(count));
        }
    }
    return true;
}

// Retries the non-blocking write until every byte is in the pipe. On EAGAIN or EINTR it pumps
// output for at most 50 ms, waking early when the pipe has room, so a child stuck writing its own
// output can drain and go back to reading. Because SIGPIPE is ignored, a child that closed its
// input makes write fail with EPIPE, which throws.
void ChildProcess::write(std::string_view bytes, std::chrono::milliseconds timeout) {
    if (!input_.isOpen()) throw std::logic_error("ChildProcess::write: no input pipe");
    const auto end = Clock::now() + timeout;
    while (!bytes.empty()) {
        const ssize_t written = ::write(input_.get(), bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EINTR) throw systemError("write to child");
        if (millisecondsLeft(end) == 0) throw std::runtime_error("write to child: timed out");
        pump(std::min(millisecondsLeft(end), 50), input_.get());
    }
}

// Counts over all output collected so far, not only new output; with count 2 it waits for two
// non-overlapping copies.
bool ChildProcess::waitForOutput(std::string_view text, std::chrono::milliseconds timeout,
                                 int count) {
    const auto end = Clock::now() + timeout;
    while (occurrences(out_, text) < count) {
        if (millisecondsLeft(end) == 0 || !outFd_.isOpen()) return false;
        pump(millisecondsLeft(end));
    }
    return true;
}

std::optional<std::string> ChildProcess::waitForLine(std::string_view prefix,
                                                     std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    for (;;) {
        std::size_t start = 0;
        // Only complete lines ending in a newline are checked, always from the start of out_, so
        // an earlier matching line is found again. For "port: 4242\n" and the prefix "port: ", the
        // result is "4242".
        for (auto newline = out_.find('\n'); newline != std::string::npos;
             start = newline + 1, newline = out_.find('\n', start)) {
            const std::string_view line(out_.data() + start, newline - start);
            if (line.starts_with(prefix)) return std::string(line.substr(prefix.size()));
        }
        if (millisecondsLeft(end) == 0 || !outFd_.isOpen()) return std::nullopt;
        pump(millisecondsLeft(end));
    }
}

// WNOHANG makes this a check rather than a wait, and ru_maxrss is the child's peak resident size.
bool ChildProcess::tryReap() {
    if (reaped_) return true;
    rusage usage{};
    const pid_t done = ::wait4(pid_, &status_, WNOHANG, &usage);
    if (done != pid_) return false;
    reaped_ = true;
    peakResidentKiB_ = usage.ru_maxrss;
    return true;
}

void ChildProcess::drainAvailable() {
    while ((outFd_.isOpen() || errFd_.isOpen()) && pump(0)) {
    }
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    while (!tryReap()) {
        if (millisecondsLeft(end) == 0) return std::nullopt;
        // Output keeps flowing while we wait, so a chatty child never blocks on a full pipe.
        if (!pump(std::min(millisecondsLeft(end), 10))) ::usleep(1000);
    }
    // After the exit, output already sitting in the pipes is read without waiting.
    drainAvailable();
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

ChildResult ChildProcess::finish(std::chrono::milliseconds timeout) {
    // On time-out the child is killed and given up to 10 s more to be reaped.
    if (!waitForExit(timeout)) {
        ::kill(pid_, SIGKILL);
        waitForExit(std::chrono::milliseconds(10000));
    }
    // What the child wrote before it ended; a grandchild holding the pipes gets a moment only.
    const auto end = Clock::now() + std::chrono::milliseconds(1000);
    while ((outFd_.isOpen() || errFd_.isOpen()) && millisecondsLeft(end) > 0)
        pump(millisecondsLeft(end));
    ChildResult result;
    result.exitStatus = WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    result.signal = WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
    result.out = out_;
    result.err = err_;
    result.peakResidentKiB = peakResidentKiB_;
    return result;
}

// Counts non-overlapping matches by resuming after each one, so "aa" occurs once in "aaa"; an
// empty text counts as 0.
int occurrences(std::string_view haystack, std::string_view text) {
    if (text.empty()) return 0;
    int count = 0;
    for (auto at = haystack.find(text); at != std::string_view::npos;
         at = haystack.find(text, at + text.size()))
        ++count;
    return count;
}

}  // namespace testkit
