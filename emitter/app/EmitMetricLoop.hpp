#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "app/ITelemetryService.hpp"

namespace metrovane {

// A one-shot signal that ends the input loop; checked without waiting.
class StopSignal {
  public:
    void raise() { raised_.store(true); }
    bool isRaised() const { return raised_.load(); }

  private:
    std::atomic<bool> raised_{false};
};

// How the loop gets its service; NewTelemetryService unless replaced.
std::function<std::unique_ptr<ITelemetryService>()>& telemetryServiceFactory();

// Reads metric lines from standard input and emits each until `stop` is raised, polling every
// 500 ms after the end of input.
void emitMetricLoop(const StopSignal& stop);

}  // namespace metrovane
