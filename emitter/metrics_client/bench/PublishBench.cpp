// Posts 2,000 single-record batches through the metrics client to the local HTTPS stand-in
// and prints records per second and the TCP connections the server saw. In the same run the
// curl command-line tool posts the same 2,000 bodies over one reused connection as the
// baseline.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "AppSessionBuilder.hpp"
#include "IngestStandinProcess.hpp"
#include "RecordBuilder.hpp"
#include "TallymarkClientBuilder.hpp"
#include "TemporaryFolder.hpp"
#include "TestCertificate.hpp"

namespace {

using namespace tallymark;
using Clock = std::chrono::steady_clock;
constexpr int kRecords = 2000;

double seconds(Clock::duration elapsed) { return std::chrono::duration<double>(elapsed).count(); }

std::shared_ptr<AppSession> benchSession() {
    AppSessionBuilder builder = NewAppSessionBuilder();
    builder.DeviceFamily = "Tarsel";
    builder.DeviceType = "Tv";
    builder.DeviceModel = "Wrenna";
    builder.DeviceSerialNumber = "n/a";
    builder.TimeZone = "UTC";
    builder.OSVersion = "linux.Debian GNU/Linux 12 (bookworm)";
    return builder.Build().value();
}

// A payload of about the size and shape of an engagement record.
Payload benchPayload(int i) {
    return {{"architecture", std::string("Intel(R) Xeon(R) CPU")},
            {"customer_type", std::string("3P")},
            {"event_name", std::string("command_executed")},
            {"machine_id", std::string(64, 'a')},
            {"os_codename", std::string("12 (bookworm)")},
            {"os_version_number", std::string("Debian GNU/Linux 12 (bookworm)")},
            {"duration_ms", std::int64_t{i}},
            {"succeeded", true},
            {"json_payload",
             std::string(R"({"component_name":"bench","step":)") + std::to_string(i) + "}"}};
}

}  // namespace

int main() {
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        unsetenv(name);
    }
    testing::TemporaryFolder folder;
    testing::TestCertificate certificate(folder.path());
    setenv("SSL_CERT_FILE", certificate.certificateFile().c_str(), 1);

    // The metrics client, as the emitter sets it up: every record posted at once.
    testing::IngestStandinProcess clientServer(certificate.certificateFile(), certificate.keyFile(),
                                               folder.path() / "client.jsonl");
    TallymarkClientBuilder clientBuilder = NewClientBuilder();
    clientBuilder.pondoEndPoint = clientServer.url();
    clientBuilder.Namespace = "Pellum";
    clientBuilder.maxNumberOfRecords = 0;
    auto client = std::move(clientBuilder.Build()).value();
    RecordBuilder recordBuilder;
    recordBuilder.AppSession = benchSession();
    recordBuilder.SchemaName = "tarsel_studio_engagement_metrics";

    int failures = 0;
    const auto clientStart = Clock::now();
    for (int i = 0; i < kRecords; ++i) {
        Payload payload = benchPayload(i);
        if (!client->EmitRecord(recordBuilder.WithSequenceNumber(i).WithPayload(payload).Build())) {
            ++failures;
        }
    }
    const double clientSeconds = seconds(Clock::now() - clientStart);
    const auto clientRequests = clientServer.requests();

    // The baseline: the same bodies from one curl invocation, one operation per body.
    testing::IngestStandinProcess curlServer(certificate.certificateFile(), certificate.keyFile(),
                                             folder.path() / "curl.jsonl");
    const auto config = folder.path() / "curl.config";
    {
        std::ofstream out(config);
        for (std::size_t i = 0; i < clientRequests.size(); ++i) {
            const auto bodyFile = folder.path() / ("body-" + std::to_string(i) + ".json");
            std::ofstream(bodyFile, std::ios::binary)
                << clientRequests[i]["body"].get<std::string>();
            if (i > 0) {
                out << "next\n";
            }
            out << "url = \"" << curlServer.url() << "\"\n"
                << "cacert = \"" << certificate.certificateFile().string() << "\"\n"
                << "header = \"Content-Type: application/json\"\n"
                << "data-binary = \"@" << bodyFile.string() << "\"\n"
                << "output = \"/dev/null\"\n"
                << "silent\n";
        }
    }
    const std::string command = "curl --config '" + config.string() + "'";
    const auto curlStart = Clock::now();
    const int curlStatus = std::system(command.c_str());
    const double curlSeconds = seconds(Clock::now() - curlStart);
    const auto curlRequests = curlServer.requests();

    const double clientRate = static_cast<double>(clientRequests.size()) / clientSeconds;
    const double curlRate = static_cast<double>(curlRequests.size()) / curlSeconds;
    std::printf(
        "metrics client: %zu records in %.3f s = %.0f records/s, %ld TCP connection(s), "
        "%d failed\n",
        clientRequests.size(), clientSeconds, clientRate, clientServer.connectionCount(), failures);
    std::printf("curl baseline:  %zu bodies in %.3f s = %.0f bodies/s, %ld TCP connection(s)%s\n",
                curlRequests.size(), curlSeconds, curlRate, curlServer.connectionCount(),
                curlStatus == 0 ? "" : " (curl reported an error)");
    std::printf("ratio (client / curl): %.2f\n", clientRate / curlRate);
    return failures == 0 && curlStatus == 0 ? 0 : 1;
}
