/*
 * Starts the ingest_standin executable as a child process with a certificate, key and log file,
 * learns its listening port, and reads back what it logged. The constructor builds the command
 * line, then blocks for up to kPortWait on the child's first output line, which parsePort turns
 * into the port. Members initialize in declaration order, so process_ is already running when
 * waitForLine is called on it. requests parses the log file as one JSON object per line, and
 * connectionCount reduces those objects to a single number.
 */
#include "IngestStandinProcess.hpp"

#include <fstream>
#include <optional>
#include <stdexcept>

namespace tallymark::testing {
namespace {

// The caller's extra arguments are appended after the fixed ones, so they follow --log on the
// command line.
testkit::ChildOptions standinOptions(const std::filesystem::path& certificateFile,
                                     const std::filesystem::path& keyFile,
                                     const std::filesystem::path& logFile,
                                     const std::vector<std::string>& extraArguments) {
    testkit::ChildOptions options;
    options.arguments = {INGEST_STANDIN_PATH, "--cert", certificateFile.string(), "--key",
                         keyFile.string(),    "--log",  logFile.string()};
    options.arguments.insert(options.arguments.end(), extraArguments.begin(), extraArguments.end());
    // Its complaints reach the test's own log; its standard output carries only the port.
    options.inheritError = true;
    return options;
}

// An absent or empty line throws, and so does any value outside 1 to 65535: "8443" gives 8443,
// while "0" or "70000" throw with the printed text. Text with no leading digits makes std::stoul
// throw std::invalid_argument instead.
unsigned short parsePort(const std::optional<std::string>& line) {
    if (!line || line->empty()) throw std::runtime_error("ingest_standin printed no port");
    const unsigned long port = std::stoul(*line);
    if (port == 0 || port > 65535) throw std::runtime_error("ingest_standin printed " + *line);
    return static_cast<unsigned short>(port);
}

}  // namespace

IngestStandinProcess::IngestStandinProcess(const std::filesystem::path& certificateFile,
                                           const std::filesystem::path& keyFile,
                                           const std::filesystem::path& logFile,
                                           const std::vector<std::string>& extraArguments)
    : process_(standinOptions(certificateFile, keyFile, logFile, extraArguments)),
      port_(parsePort(process_.waitForLine("", kPortWait))),
      logFile_(logFile) {}

std::string IngestStandinProcess::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

// Rereads the whole file on every call, so each call sees what has been written so far. A missing
// file yields an empty vector, and a line that is not JSON makes parse throw.
std::vector<nlohmann::json> IngestStandinProcess::requests() const {
    std::vector<nlohmann::json> lines;
    std::ifstream log(logFile_);
    for (std::string line; std::getline(log, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

// Takes the highest "connection" value rather than counting distinct ones, so logged values 1, 1
// and 2 give 2. No logged requests give 0.
long IngestStandinProcess::connectionCount() const {
    long count = 0;
    for (const auto& request : requests()) {
        count = std::max(count, request["connection"].get<long>());
    }
    return count;
}

}  // namespace tallymark::testing
