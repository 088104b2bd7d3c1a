/*
 * Runs an executable as a child through posix_spawn, with standard input fed from one pipe and
 * standard output and error merged into a second pipe. A reader thread started at the end of the
 * constructor appends everything read to collected_ under mutex_ and notifies changed_.
 * waitForOutput waits on changed_, and output() copies the text under the same lock. waitForExit
 * polls waitpid and caches the status in exitStatus_. The destructor kills and reaps the child
 * only when no status was cached, then closes input, joins the reader and closes the output pipe.
 */
#include "EmitterProcess.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace metrovane::testing {

// Counts matches that do not overlap, because searching resumes after the end of each match:
// "aaaa" holds "aa" twice, not three times.
int occurrences(const std::string& haystack, const std::string& text) {
    int count = 0;
    for (std::size_t at = haystack.find(text); at != std::string::npos;
         at = haystack.find(text, at + text.size())) {
        ++count;
    }
    return count;
}

EmitterProcess::EmitterProcess(const std::string& executable,
                               const std::map<std::string, std::string>& environment,
                               const std::vector<std::string>& unset,
                               const std::string& waitingInput) {
    // A child that has ended must not take the test down with SIGPIPE on the next write.
    ::signal(SIGPIPE, SIG_IGN);
    // The child's environment is the parent's environ, minus the names in unset, with environment
    // applied last so it overrides. Entries without '=' are skipped. The map sorts the names and
    // keeps one value per name.
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const std::string& name : unset) variables.erase(name);
    for (const auto& [name, value] : environment) variables[name] = value;
    std::vector<std::string> entries;
    for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    // envp points into the buffers of entries, so entries must stay alive and unchanged until
    // posix_spawn has returned.
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int in[2];
    int out[2];
    // O_CLOEXEC keeps the raw pipe ends out of the child; the adddup2 copies made below are new
    // descriptors without that flag, so the child keeps only its standard streams.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    input_ = in[1];
    // Written before the child exists, so the child finds it on its first read of standard input.
    write(waitingInput);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    std::string program = executable;
    // argv needs mutable char pointers, so the path is copied into a string the array can point
    // into; argv[0] is the path itself.
    char* argv[] = {program.data(), nullptr};
    // posix_spawn, unlike posix_spawnp, uses the path as given and never searches PATH.
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // The parent's copies of the child's ends are closed just above. If out[1] stayed open here,
    // the reader would never see end of file after the child exits.
    output_ = out[0];
    if (spawned != 0) throw std::runtime_error("cannot start " + executable);
    // Started last, so the thread reads only once output_ holds the pipe.
    reader_ = std::thread([this] { collectOutput(); });
}

EmitterProcess::~EmitterProcess() {
    // A status in exitStatus_ means waitpid already reaped the child, so the pid is left alone
    // from then on.
    if (!exitStatus_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    closeInput();
    // join returns once the reader sees end of file, which comes when no process holds the pipe's
    // write end any more.
    reader_.join();
    ::close(output_);
}

void EmitterProcess::collectOutput() {
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(output_, buffer, sizeof buffer);
        // An interrupted read is retried; end of file (0) or any other error ends the thread.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        std::lock_guard lock(mutex_);
        collected_.append(buffer, static_cast<std::size_t>(got));
        changed_.notify_all();
    }
}

void EmitterProcess::write(const std::string& bytes) {
    std::size_t sent = 0;
    // Loops because a pipe write can be partial. With SIGPIPE ignored, writing to an ended child
    // fails with an error and throws instead of killing the test.
    while (sent < bytes.size()) {
        const ssize_t written = ::write(input_, bytes.data() + sent, bytes.size() - sent);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw std::runtime_error("write to the emitter failed");
        sent += static_cast<std::size_t>(written);
    }
}

void EmitterProcess::closeInput() {
    // Setting -1 makes repeated calls harmless; closing the pipe gives the child end of file on
    // standard input.
    if (input_ >= 0) ::close(input_);
    input_ = -1;
}

bool EmitterProcess::waitForOutput(const std::string& text, std::chrono::milliseconds timeout,
                                   int count) {
    std::unique_lock lock(mutex_);
    // The predicate recounts the whole collected text on each wake-up and returns true at once if
    // the text is already there; with count 2, "ok" must occur twice without overlap.
    return changed_.wait_for(lock, timeout, [&] { return occurrences(collected_, text) >= count; });
}

std::string EmitterProcess::output() const {
    std::lock_guard lock(mutex_);
    return collected_;
}

std::optional<int> EmitterProcess::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!exitStatus_) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // An exit code is kept as is, and death by a signal is stored as 128 plus the signal
            // number: SIGTERM (15) gives 143.
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        // Polls every 20 ms; a zero timeout still checks once before giving up.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return exitStatus_;
}

}  // namespace metrovane::testing
