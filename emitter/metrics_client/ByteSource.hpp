#pragma once

#include <cstddef>

#include "Result.hpp"

namespace tallymark {

// A readable byte stream that a request body comes from.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Up to `capacity` bytes into `buffer`; 0 means the end of the stream.
    virtual Result<std::size_t> read(char* buffer, std::size_t capacity) = 0;
};

}  // namespace tallymark
