// Metrovane's throughput and memory through the local HTTPS stand-in. Nothing is asserted.
//
// Throughput: rounds alternate between Metrovane fed 2,000 metric lines (half engagement, half
// performance, so 3,000 records, each posted at once) and, as the baseline, the curl tool
// posting the same 3,000 bodies over one reused connection. Each run has a fresh stand-in, so
// the TCP connections it counts are that run's own. Medians and their ratio are printed.
//
// Memory: Metrovane's peak resident memory after 1,000 and after 10,000 lines, beside that of
// a minimal program linked against the same libraries.
//
// Usage: metrovane_throughput_bench [rounds]  (default 5)
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "CurlBaseline.hpp"
#include "IngestStandinProcess.hpp"
#include "LauncherSigner.hpp"
#include "TestCertificate.hpp"
#include "testkit/ChildProcess.hpp"
#include "testkit/TemporaryFolder.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tallymark::bench::Run;
using tallymark::testing::TestCertificate;

constexpr int kThroughputLines = 2000;

// Counts the lines of a growing log, reading only what was added since the last call, so
// polling stays cheap however long the log grows.
class LogLineCounter {
  public:
    explicit LogLineCounter(std::filesystem::path file) : file_(std::move(file)) {}
    ~LogLineCounter() {
        if (fd_ >= 0) ::close(fd_);
    }
    LogLineCounter(const LogLineCounter&) = delete;
    LogLineCounter& operator=(const LogLineCounter&) = delete;

    std::size_t count() {
        if (fd_ < 0) fd_ = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return 0;
        char buffer[65536];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            lines_ += static_cast<std::size_t>(std::count(buffer, buffer + got, '\n'));
        }
        return lines_;
    }

  private:
    std::filesystem::path file_;
    int fd_ = -1;
    std::size_t lines_ = 0;
};

// VmHWM of a live process, in KiB.
long peakResidentKib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// Peak resident memory of the minimal program once it has started, in KiB.
long baselinePeakResidentKib() {
    testkit::ChildProcess baseline({.arguments = {STARTUP_BASELINE}, .inputPipe = true});
    if (!baseline.waitForOutput("ready\n", 10s)) return -1;
    return peakResidentKib(baseline.pid());
}

std::string metricLine(int i) {
    if (i % 2 == 0) {
        return "{\"vscode_session_id\":\"bench\",\"metric_name\":\"m" + std::to_string(i) +
               "\",\"action_triggered\":\"run\",\"duration\":" + std::to_string(i) + "}\n";
    }
    return "{\"component_name\":\"bench\",\"operation_name\":\"op" + std::to_string(i) +
           "\",\"metric_value\":" + std::to_string(i) +
           ",\"additional_properties_app_id\":\"com.example.bench\"}\n";
}

struct EmitterRun : Run {
    long peakResidentKib = -1;
    std::vector<std::string> bodies;
};

// Metrovane, authenticated, fed `lines` metric lines at once; timed from the first line
// written to the last record the stand-in logged.
EmitterRun runEmitter(int lines, const TestCertificate& certificate,
                      const std::filesystem::path& log) {
    const tallymark::testing::IngestStandinProcess standin(certificate.certificateFile(),
                                                           certificate.keyFile(), log);
    const metrovane::testing::LauncherSigner signer(METROVANE_DEMO_PRIVATE_KEY);
    const std::size_t records = static_cast<std::size_t>(lines) * 3 / 2;
    testkit::ChildProcess emitter(
        {.arguments = {METROVANE_TEST_EXECUTABLE},
         .environment = {{"SSL_CERT_FILE", certificate.certificateFile().string()},
                         {"METROVANE_TEST_INGEST_PORT", std::to_string(standin.port())}},
         .unset = {"PELLUM_TALLYMARK_DEVELOPER_ENDPOINT"},
         .inputPipe = true,
         .waitingInput = signer.startupLine("bench") + "\n"});
    EmitterRun run;
    if (!emitter.waitForOutput("Starting telemetry service!", 10s)) {
        std::cerr << "emitter did not start:\n" << emitter.output();
        run.failed = true;
        return run;
    }
    std::string input;
    for (int i = 0; i < lines; ++i) input += metricLine(i);
    LogLineCounter counter(log);
    const auto started = Clock::now();
    std::thread writer([&] { emitter.write(input, 600s); });
    while (counter.count() < records && Clock::now() - started < 600s) {
        std::this_thread::sleep_for(1ms);
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    writer.join();
    run.peakResidentKib = peakResidentKib(emitter.pid());
    run.requests = counter.count();
    run.failed = run.requests != records;
    run.connections = standin.connectionCount();
    for (const auto& request : standin.requests()) {
        run.bodies.push_back(request.at("body").get<std::string>());
    }
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        unsetenv(name);
    }
    const testkit::TemporaryFolder folder("metrovane-bench");
    const TestCertificate certificate(folder.path());
    bool failed = false;

    std::printf("Metrovane vs curl, %d lines (%d records) per run:\n", kThroughputLines,
                kThroughputLines * 3 / 2);
    std::vector<double> emitterRates;
    std::vector<double> curlRates;
    long emitterConnections = 0;
    long curlConnections = 0;
    for (int round = 1; round <= rounds; ++round) {
        const auto tag = std::to_string(round);
        const EmitterRun emitter = runEmitter(kThroughputLines, certificate,
                                              folder.path() / ("emitter-" + tag + ".jsonl"));
        const Run curl = tallymark::bench::runCurl(
            certificate, folder.path(), folder.path() / ("curl-" + tag + ".jsonl"), emitter.bodies);
        std::printf(
            "round %d: Metrovane %zu records in %.3f s = %.0f records/s over %ld TCP "
            "connection(s)%s; curl %zu bodies in %.3f s = %.0f bodies/s over %ld TCP "
            "connection(s)%s\n",
            round, emitter.requests, emitter.seconds, emitter.rate(), emitter.connections,
            emitter.failed ? " (records missing)" : "", curl.requests, curl.seconds, curl.rate(),
            curl.connections, curl.failed ? " (curl reported an error)" : "");
        std::fflush(stdout);
        emitterRates.push_back(emitter.rate());
        curlRates.push_back(curl.rate());
        emitterConnections = std::max(emitterConnections, emitter.connections);
        curlConnections = std::max(curlConnections, curl.connections);
        failed = failed || emitter.failed || curl.failed;
    }
    const double emitterRate = tallymark::bench::median(emitterRates);
    const double curlRate = tallymark::bench::median(curlRates);
    std::printf("median over %d rounds: Metrovane %.0f records/s, curl %.0f bodies/s\n", rounds,
                emitterRate, curlRate);
    std::printf("most TCP connections in one run: Metrovane %ld, curl %ld\n", emitterConnections,
                curlConnections);
    std::printf("ratio (Metrovane / curl): %.2f\n", emitterRate / curlRate);

    std::printf("Peak resident memory:\n");
    for (const int lines : {1000, 10000}) {
        const EmitterRun run = runEmitter(
            lines, certificate, folder.path() / ("memory-" + std::to_string(lines) + ".jsonl"));
        std::printf("Metrovane after %5d lines: %ld KiB (%zu records, %.0f records/s)%s\n", lines,
                    run.peakResidentKib, run.requests, run.rate(),
                    run.failed ? " (records missing)" : "");
        failed = failed || run.failed;
    }
    std::printf("minimal program, same libraries: %ld KiB\n", baselinePeakResidentKib());
    return failed ? 1 : 0;
}
