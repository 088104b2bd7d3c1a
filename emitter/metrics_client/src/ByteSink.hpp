#pragma once

#include <string_view>

#include "tallymark/Result.hpp"

namespace tallymark {

// Where a batch is written to: the memory body of a flush, or a string in tests.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    virtual Result<void> write(std::string_view bytes) = 0;
};

}  // namespace tallymark
