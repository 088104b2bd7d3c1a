// Feeds 1,000 and then 5,000 metric lines (half engagement, half performance, so 1.5 records
// per line) through the real emitter to the local HTTPS stand-in and prints lines per second,
// records per second and the emitter's peak resident memory for each run. In the same run the
// metrics client's own benchmark, when built, prints its figure as the baseline.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "EmitterProcess.hpp"
#include "IngestStandinProcess.hpp"
#include "LauncherSigner.hpp"
#include "TemporaryFolder.hpp"
#include "TestCertificate.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::size_t lineCount(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::size_t count = 0;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) count += buffer[i] == '\n' ? 1U : 0U;
    }
    return count;
}

// VmHWM of a live process, in KiB.
long peakResidentKib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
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

void runEmitter(int lines, const tallymark::testing::TestCertificate& certificate,
                const std::filesystem::path& log) {
    const metrovane::testing::LauncherSigner signer(METROVANE_DEMO_PRIVATE_KEY);
    const std::size_t before = lineCount(log);
    const std::size_t records = static_cast<std::size_t>(lines) * 3 / 2;
    metrovane::testing::EmitterProcess emitter(
        METROVANE_TEST_EXECUTABLE, {{"SSL_CERT_FILE", certificate.certificateFile().string()}},
        {"PELLUM_TALLYMARK_DEVELOPER_ENDPOINT"}, signer.startupLine("bench") + "\n");
    if (!emitter.waitForOutput("Starting telemetry service!", 10s)) {
        std::cerr << "emitter did not start:\n" << emitter.output();
        return;
    }
    std::string input;
    for (int i = 0; i < lines; ++i) input += metricLine(i);
    const auto started = Clock::now();
    std::thread writer([&] { emitter.write(input); });
    while (lineCount(log) - before < records && Clock::now() - started < 600s) {
        std::this_thread::sleep_for(5ms);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    writer.join();
    const std::size_t received = lineCount(log) - before;
    std::printf(
        "%5d lines: %7.0f lines/s, %7.0f records/s (%zu of %zu records), peak RSS %ld KiB\n", lines,
        lines / seconds, static_cast<double>(received) / seconds, received, records,
        peakResidentKib(emitter.pid()));
}

}  // namespace

int main() {
    const tallymark::testing::TemporaryFolder folder;
    const tallymark::testing::TestCertificate certificate(folder.path());
    const auto log = folder.path() / "requests.log";
    const tallymark::testing::IngestStandinProcess standin(
        certificate.certificateFile(), certificate.keyFile(), log,
        {"--port", std::to_string(METROVANE_TEST_INGEST_PORT)});
    std::printf("Metrovane through the local HTTPS stand-in:\n");
    for (const int lines : {1000, 5000}) runEmitter(lines, certificate, log);

    const std::string clientBench = METRICS_CLIENT_BENCH;
    if (!clientBench.empty() && ::access(clientBench.c_str(), X_OK) == 0) {
        std::printf("Baseline, the metrics client alone (its own benchmark):\n");
        std::fflush(stdout);
        return std::system(clientBench.c_str()) == 0 ? 0 : 1;
    }
    std::printf("Baseline: metrics_client_bench is not built\n");
    return 0;
}
