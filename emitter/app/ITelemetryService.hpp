#pragma once

#include <string_view>

#include "tallymark/Result.hpp"

namespace metrovane {

// Turns one input line into records and sends them.
class ITelemetryService {
  public:
    virtual ~ITelemetryService() = default;
    virtual tallymark::Result<void> Emit(std::string_view line) = 0;
};

}  // namespace metrovane
