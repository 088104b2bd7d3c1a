#pragma once

#include "tallymark/Record.hpp"
#include "tallymark/Result.hpp"

namespace metrovane {

// Where the telemetry service hands its records.
class ITelemetryClient {
  public:
    virtual ~ITelemetryClient() = default;
    virtual tallymark::Result<void> EmitRecord(tallymark::Record record) = 0;
};

}  // namespace metrovane
