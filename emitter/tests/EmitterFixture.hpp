#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "IngestStandinProcess.hpp"
#include "LauncherSigner.hpp"
#include "TestCertificate.hpp"
#include "testkit/ChildProcess.hpp"
#include "testkit/TemporaryFolder.hpp"

namespace metrovane::testing {

using namespace std::chrono_literals;

// One record as the stand-in received it: the request path, the session and the record.
struct PostedRecord {
    std::string path;
    nlohmann::json session;
    nlohmann::json record;

    const std::string& schema() const {
        return record.at("schema_name").get_ref<const std::string&>();
    }
    const nlohmann::json& payload() const { return record.at("payload"); }
};

// Where the test build of the emitter finds the stand-in's port.
inline constexpr const char* kIngestPortVariable = "METROVANE_TEST_INGEST_PORT";

// The test build of the emitter posting to a real HTTPS stand-in (certificate made for the
// run, trusted through SSL_CERT_FILE) and authenticated with the demonstration key.
class EmitterFixture : public ::testing::Test {
  protected:
    EmitterFixture();

    // Starts the stand-in on a port the system picks, with extra options; emitters started
    // afterwards post to it.
    void startIngest(const std::vector<std::string>& options = {});

    // Starts the emitter with an empty search path, without the emitter's variables and with
    // the stand-in's port, then with `environment` on top.
    std::unique_ptr<testkit::ChildProcess> startEmitter(
        std::map<std::string, std::string> environment = {});

    // Ends the emitter and returns all it wrote to standard output.
    static std::string stopAndCollectOutput(testkit::ChildProcess& emitter);

    // Writes the signed start-up line and waits for the emitter to accept it.
    void authenticate(testkit::ChildProcess& emitter);

    std::string startupLine(const std::string& message = "launcher") const;

    // Waits until the stand-in has received `count` records and returns them all.
    std::vector<PostedRecord> waitForRecords(std::size_t count,
                                             std::chrono::milliseconds timeout = 20s);
    std::vector<PostedRecord> records() const;

    testkit::TemporaryFolder folder_{"metrovane-test"};
    tallymark::testing::TestCertificate certificate_;
    LauncherSigner signer_;
    std::unique_ptr<tallymark::testing::IngestStandinProcess> standin_;
};

}  // namespace metrovane::testing
