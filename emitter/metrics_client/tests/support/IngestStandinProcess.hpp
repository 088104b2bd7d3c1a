#pragma once

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "testkit/ChildProcess.hpp"

namespace tallymark::testing {

// Runs ingest_standin as a child process logging to a file of its own, and reads back
// what it received. The stand-in is killed when this object goes away, or at once when it
// does not print its port in time.
class IngestStandinProcess {
  public:
    static constexpr std::chrono::seconds kPortWait{10};

    IngestStandinProcess(const std::filesystem::path& certificateFile,
                         const std::filesystem::path& keyFile, const std::filesystem::path& logFile,
                         const std::vector<std::string>& extraArguments = {});

    unsigned short port() const { return port_; }
    std::string url(const std::string& path = "/1/events/test-stream") const;

    // The requests logged so far, one JSON object each.
    std::vector<nlohmann::json> requests() const;
    // How many TCP connections the logged requests came over.
    long connectionCount() const;

  private:
    // First member: a constructor that throws after the start still ends the child.
    testkit::ChildProcess process_;
    unsigned short port_ = 0;
    std::filesystem::path logFile_;
};

}  // namespace tallymark::testing
