// The input loop and the telemetry service in this process, with a fake metrics client put in
// through the loop's service factory and the host reached through its replaceable access.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/EmitMetricLoop.hpp"
#include "app/TelemetryService.hpp"
#include "host/HostAccess.hpp"
#include "host/SessionDefaults.hpp"
#include "records/RecordGeneratorFactory.hpp"
#include "testkit/TemporaryFolder.hpp"

namespace metrovane {
namespace {

constexpr const char* kRefusal = "HTTP request failed: 503 Service Unavailable";

// Keeps every record it is handed, refuses those whose "component_name" is "refused", and
// raises the loop's stop signal, which the loop looks at once its input has ended.
class FakeClient : public ITelemetryClient {
  public:
    FakeClient(std::vector<tallymark::Record>& received, StopSignal& stop)
        : received_(received), stop_(stop) {}

    tallymark::Result<void> EmitRecord(tallymark::Record record) override {
        stop_.raise();
        const auto name = record.Payload.find("component_name");
        const bool refused =
            name != record.Payload.end() && std::get<std::string>(name->second) == "refused";
        received_.push_back(std::move(record));
        if (refused) return tallymark::Error(kRefusal);
        return {};
    }

  private:
    std::vector<tallymark::Record>& received_;
    StopSignal& stop_;
};

// Points a standard descriptor at another file for the life of the object.
class Redirected {
  public:
    Redirected(int target, int replacement) : target_(target), saved_(::dup(target)) {
        std::fflush(nullptr);
        ::dup2(replacement, target_);
        ::close(replacement);
    }
    ~Redirected() {
        std::fflush(nullptr);
        ::dup2(saved_, target_);
        ::close(saved_);
    }
    Redirected(const Redirected&) = delete;
    Redirected& operator=(const Redirected&) = delete;

  private:
    int target_;
    int saved_;
};

class TelemetryServiceInProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        HostAccess host = HostAccess::real();
        host.environmentPresent = [](const std::string&) { return false; };
        host.findExecutable = [](const std::string& name) { return name == "pellow"; };
        host.readFile = [](const std::string& path) -> std::optional<std::string> {
            if (path == "/etc/os-release") return "VERSION=\"7 (fake)\"\n";
            return std::nullopt;
        };
        hostAccess() = host;
        telemetryServiceFactory() = [this] {
            return std::make_unique<TelemetryService>(
                std::make_unique<FakeClient>(received_, stop_),
                std::make_unique<RecordGeneratorFactory>(InstantiateAppSession()));
        };
    }
    void TearDown() override {
        telemetryServiceFactory() = NewTelemetryService;
        hostAccess() = HostAccess::real();
    }

    // Runs the loop over `input` as standard input and returns what it logged.
    std::string runLoop(const std::string& input) {
        const auto inputFile = folder_ / "input";
        const auto logFile = folder_ / "log";
        std::ofstream(inputFile, std::ios::binary) << input;
        {
            const Redirected in(STDIN_FILENO, ::open(inputFile.c_str(), O_RDONLY | O_CLOEXEC));
            const Redirected out(STDOUT_FILENO,
                                 ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
            emitMetricLoop(stop_);
        }
        std::ostringstream log;
        log << std::ifstream(logFile).rdbuf();
        return log.str();
    }

    testkit::TemporaryFolder folder_{"metrovane-service"};
    std::vector<tallymark::Record> received_;
    StopSignal stop_;
};

TEST_F(TelemetryServiceInProcess, SchemaByRawSubstringAndNoSecondSchemaAfterAFailedFirst) {
    const std::string log = runLoop(
        "{\"metric_name\":\"open\"}\n"
        "{\"metric_name\":\"mentions component_name in a value\"}\n"
        "component_name, and no JSON at all\n"
        "{\"COMPONENT_NAME\":\"differs in case\"}\n"
        "{\"component_name\":\"refused\"}\n"
        "{\"component_name\":\"after\"}\n"
        "\n");

    const std::vector<std::pair<std::string, std::int64_t>> expected = {
        {kEngagementSchema, 1},
        {kVoskSchema, 1},
        {kPerformanceOperationalSchema, 1},
        {kVoskSchema, 2},
        {kPerformanceOperationalSchema, 2},
        {kEngagementSchema, 2},  // the search is for the text as written, letter case included
        {kVoskSchema, 3},        // refused: the line gets no operational record
        {kVoskSchema, 4},
        {kPerformanceOperationalSchema, 3},
        {kEngagementSchema, 3},
    };
    ASSERT_EQ(received_.size(), expected.size()) << log;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(received_[i].SchemaName, expected[i].first) << i;
        EXPECT_EQ(received_[i].SequenceNumber, expected[i].second) << i;
    }
    // Facts evaluated per record come through the replaced host access.
    EXPECT_EQ(std::get<std::string>(received_[1].Payload.at("customer_type")), "2P");
    EXPECT_EQ(std::get<std::string>(received_[1].Payload.at("os_codename")), "7 (fake)");

    EXPECT_EQ(log, "ERROR\tFailed to emit telemetry.\t{\"error\": \"" + std::string(kRefusal) +
                       "\"}\nTerminating metrics service.\n");
}

}  // namespace
}  // namespace metrovane
