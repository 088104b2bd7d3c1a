#pragma once

#include "ByteSource.hpp"
#include "Result.hpp"

namespace tallymark {

// Sends one batch, read from `body` until its end.
class MetricsPublisher {
  public:
    virtual ~MetricsPublisher() = default;
    virtual Result<void> Publish(ByteSource& body) = 0;
};

}  // namespace tallymark
