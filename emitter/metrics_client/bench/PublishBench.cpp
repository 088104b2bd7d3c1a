// Posts 2,000 single-record batches through the metrics client to the local HTTPS stand-in
// and prints records per second and the TCP connections the server saw. In the same run the
// curl command-line tool posts the same 2,000 bodies over one reused connection as the
// baseline. Client and curl rounds alternate, so a busy machine slows both alike.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "CurlBaseline.hpp"
#include "IngestStandinProcess.hpp"
#include "TestCertificate.hpp"
#include "tallymark/AppSessionBuilder.hpp"
#include "tallymark/RecordBuilder.hpp"
#include "tallymark/TallymarkClientBuilder.hpp"
#include "testkit/TemporaryFolder.hpp"

namespace {

using namespace tallymark;
using bench::median;
using bench::Run;
using bench::runCurl;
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

// The metrics client as the emitter sets it up (every record posted at once), with a fresh
// client and server, so the connection count is that of one run.
Run runClient(const testing::TestCertificate& certificate, const std::filesystem::path& log,
              std::vector<std::string>& bodies) {
    testing::IngestStandinProcess server(certificate.certificateFile(), certificate.keyFile(), log);
    TallymarkClientBuilder clientBuilder = NewClientBuilder();
    clientBuilder.pondoEndPoint = server.url();
    clientBuilder.Namespace = "Pellum";
    clientBuilder.maxNumberOfRecords = 0;
    auto client = std::move(clientBuilder.Build()).value();
    RecordBuilder recordBuilder;
    recordBuilder.AppSession = benchSession();
    recordBuilder.SchemaName = "tarsel_studio_engagement_metrics";

    Run run;
    const auto start = Clock::now();
    for (int i = 0; i < kRecords; ++i) {
        Payload payload = benchPayload(i);
        if (!client->EmitRecord(recordBuilder.WithSequenceNumber(i).WithPayload(payload).Build())) {
            run.failed = true;
        }
    }
    run.seconds = seconds(Clock::now() - start);
    const auto requests = server.requests();
    run.requests = requests.size();
    run.connections = server.connectionCount();
    bodies.clear();
    for (const auto& request : requests) {
        bodies.push_back(request["body"].get<std::string>());
    }
    return run;
}

}  // namespace

// Usage: metrics_client_bench [rounds]  (default 5; client and curl alternate, medians shown)
int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        unsetenv(name);
    }
    testkit::TemporaryFolder folder("metrics-client-bench");
    testing::TestCertificate certificate(folder.path());
    setenv("SSL_CERT_FILE", certificate.certificateFile().c_str(), 1);

    std::vector<double> clientRates;
    std::vector<double> curlRates;
    long clientConnections = 0;
    long curlConnections = 0;
    bool failed = false;
    std::vector<std::string> bodies;
    for (int round = 1; round <= rounds; ++round) {
        const auto tag = std::to_string(round);
        const Run client =
            runClient(certificate, folder.path() / ("client-" + tag + ".jsonl"), bodies);
        const Run curl =
            runCurl(certificate, folder.path(), folder.path() / ("curl-" + tag + ".jsonl"), bodies);
        std::printf(
            "round %d: metrics client %zu records in %.3f s = %.0f records/s over %ld TCP "
            "connection(s)%s; curl %zu bodies in %.3f s = %.0f bodies/s over %ld TCP "
            "connection(s)%s\n",
            round, client.requests, client.seconds, client.rate(), client.connections,
            client.failed ? " (failures)" : "", curl.requests, curl.seconds, curl.rate(),
            curl.connections, curl.failed ? " (curl reported an error)" : "");
        clientRates.push_back(client.rate());
        curlRates.push_back(curl.rate());
        clientConnections = std::max(clientConnections, client.connections);
        curlConnections = std::max(curlConnections, curl.connections);
        failed = failed || client.failed || curl.failed;
    }
    const double clientRate = median(clientRates);
    const double curlRate = median(curlRates);
    std::printf("median over %d rounds: metrics client %.0f records/s, curl %.0f bodies/s\n",
                rounds, clientRate, curlRate);
    std::printf("most TCP connections in one run: metrics client %ld, curl %ld\n",
                clientConnections, curlConnections);
    std::printf("ratio (client / curl): %.2f\n", clientRate / curlRate);
    return failed ? 1 : 0;
}
