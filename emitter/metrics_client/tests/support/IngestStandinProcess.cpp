#include "IngestStandinProcess.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

extern char** environ;

namespace tallymark::testing {
namespace {

std::string readFirstLine(int fd) {
    std::string line;
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    return line;
}

}  // namespace

IngestStandinProcess::IngestStandinProcess(const std::filesystem::path& certificateFile,
                                           const std::filesystem::path& keyFile,
                                           const std::filesystem::path& logFile,
                                           const std::vector<std::string>& extraArguments)
    : logFile_(logFile) {
    std::vector<std::string> arguments = {
        INGEST_STANDIN_PATH, "--cert", certificateFile.string(), "--key",
        keyFile.string(),    "--log",  logFile.string()};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    int output[2];
    if (pipe(output) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        throw std::runtime_error("could not start ingest_standin");
    }
    const std::string portLine = readFirstLine(output[0]);
    close(output[0]);  // later output (none without --print-bodies) is not needed
    if (portLine.empty()) {
        throw std::runtime_error("ingest_standin printed no port");
    }
    port_ = static_cast<unsigned short>(std::stoul(portLine));
}

IngestStandinProcess::~IngestStandinProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::string IngestStandinProcess::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<nlohmann::json> IngestStandinProcess::requests() const {
    std::vector<nlohmann::json> lines;
    std::ifstream log(logFile_);
    for (std::string line; std::getline(log, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

long IngestStandinProcess::connectionCount() const {
    long count = 0;
    for (const auto& request : requests()) {
        count = std::max(count, request["connection"].get<long>());
    }
    return count;
}

}  // namespace tallymark::testing
