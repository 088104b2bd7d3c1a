/*
 * Runs the emitter's main loop. It builds one telemetry service through the replaceable factory,
 * then drains standard input line by line into that service, logging each failure and carrying on.
 * When the reader reports neither a line nor an over-long line, the loop sleeps for the poll
 * interval and checks the stop signal again, so a raised signal is noticed about one interval
 * after input runs dry.
 */
#include "app/EmitMetricLoop.hpp"

#include <chrono>
#include <string>
#include <thread>

#include "app/TelemetryService.hpp"
#include "input/LineReader.hpp"
#include "log/Logger.hpp"

namespace metrovane {
namespace {

const std::shared_ptr<Logger> kLog = CreateLogger(LogLevel::Info, {});

constexpr auto kPollInterval = std::chrono::milliseconds(500);

const std::string kLineTooLong =
    "input line longer than " + std::to_string(LineReader::kMaxLineBytes) + " bytes dropped";

}  // namespace

// A function-local static, so a test can swap the factory before emitMetricLoop runs and the swap
// holds for the whole process.
std::function<std::unique_ptr<ITelemetryService>()>& telemetryServiceFactory() {
    static std::function<std::unique_ptr<ITelemetryService>()> factory = NewTelemetryService;
    return factory;
}

void emitMetricLoop(const StopSignal& stop) {
    const std::unique_ptr<ITelemetryService> service = telemetryServiceFactory()();
    LineReader& reader = LineReader::standardInput();
    for (;;) {
        if (stop.isRaised()) {
            kLog->info("Terminating metrics service.");
            return;
        }
        std::string line;
        for (;;) {
            const LineReader::Outcome outcome = reader.next(line);
            if (outcome == LineReader::Outcome::TooLong) {
                // Dropped whole, never split; the next line is read normally.
                kLog->error("Failed to emit telemetry.", {{"error", kLineTooLong}});
                continue;
            }
            if (outcome != LineReader::Outcome::Line) break;
            kLog->debug("Received metrics payload.", {{"payload", line}});
            if (auto emitted = service->Emit(line); !emitted) {
                kLog->error("Failed to emit telemetry.", {{"error", emitted.error().message()}});
            }
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace metrovane
