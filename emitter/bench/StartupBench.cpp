// Time from start to "Starting telemetry service!" with the signed line already waiting on
// standard input, beside a minimal program linked against the same libraries that only
// starts, writes one line and exits. Medians over 20 runs of each, alternating.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <vector>

#include "LauncherSigner.hpp"
#include "testkit/ChildProcess.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
constexpr int kRuns = 20;

// Takes the element at index size/2 after sorting, which for the 20 samples here is the 11th
// smallest.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    const metrovane::testing::LauncherSigner signer(METROVANE_DEMO_PRIVATE_KEY);
    // The signed start-up line is made once and reused, so every emitter run is handed the same
    // input before it starts.
    const std::string startup = signer.startupLine("startup bench") + "\n";
    std::vector<double> emitterMs;
    std::vector<double> baselineMs;
    // Emitter and baseline alternate within each run, so drift on the machine affects both series
    // alike.
    for (int run = 0; run < kRuns; ++run) {
        {
            // Timing starts before the child is spawned, so process creation and library loading
            // are counted for both programs.
            const auto started = Clock::now();
            testkit::ChildProcess emitter({.arguments = {METROVANE_TEST_EXECUTABLE},
                                           .inputPipe = true,
                                           .waitingInput = startup});
            // If the start line does not appear within 10 seconds, the bench ends with status 1
            // and prints the emitter's output on standard error.
            if (!emitter.waitForOutput("Starting telemetry service!", 10s)) {
                std::cerr << "emitter did not start:\n" << emitter.output();
                return 1;
            }
            emitterMs.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        }
        {
            const auto started = Clock::now();
            testkit::ChildProcess baseline({.arguments = {STARTUP_BASELINE}, .inputPipe = true});
            if (!baseline.waitForOutput("ready\n", 10s)) return 1;
            baselineMs.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        }
    }
    const double emitter = median(emitterMs);
    const double baseline = median(baselineMs);
    std::printf("start to \"Starting telemetry service!\": %.2f ms (median of %d)\n", emitter,
                kRuns);
    std::printf("minimal program, same libraries, start to its one line: %.2f ms (median of %d)\n",
                baseline, kRuns);
    // Below 1 means the emitter reached its line faster than the baseline; for example, 12 ms
    // against 10 ms gives 1.20.
    std::printf("ratio: %.2f (goal: 1.5 or less)\n", emitter / baseline);
    return 0;
}
