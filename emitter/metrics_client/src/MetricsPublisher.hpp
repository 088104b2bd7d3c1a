#pragma once

#include <string_view>

#include "tallymark/Result.hpp"

namespace tallymark {

// Sends one batch, serialized whole in memory beforehand.
class MetricsPublisher {
  public:
    virtual ~MetricsPublisher() = default;
    virtual Result<void> Publish(std::string_view body) = 0;
};

}  // namespace tallymark
