#pragma once

#include <sys/types.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tallymark::testing {

// Runs ingest_standin as a child process logging to a file of its own, and reads back
// what it received. The child is terminated on destruction.
class IngestStandinProcess {
  public:
    IngestStandinProcess(const std::filesystem::path& certificateFile,
                         const std::filesystem::path& keyFile, const std::filesystem::path& logFile,
                         const std::vector<std::string>& extraArguments = {});
    ~IngestStandinProcess();
    IngestStandinProcess(const IngestStandinProcess&) = delete;
    IngestStandinProcess& operator=(const IngestStandinProcess&) = delete;

    unsigned short port() const { return port_; }
    std::string url(const std::string& path = "/1/events/test-stream") const;

    // The requests logged so far, one JSON object each.
    std::vector<nlohmann::json> requests() const;
    // How many TCP connections the logged requests came over.
    long connectionCount() const;

  private:
    pid_t pid_ = -1;
    unsigned short port_ = 0;
    std::filesystem::path logFile_;
};

}  // namespace tallymark::testing
