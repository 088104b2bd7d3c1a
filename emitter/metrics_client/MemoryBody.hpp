#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ByteSink.hpp"
#include "ByteSource.hpp"

namespace tallymark {

// A batch held in memory: the serializer writes it whole, then the publisher reads it back as
// the request body. Its size is bounded by the cache's flush limits.
class MemoryBody : public ByteSink, public ByteSource {
  public:
    Result<void> write(std::string_view bytes) override;
    Result<std::size_t> read(char* buffer, std::size_t capacity) override;

    std::string_view text() const { return text_; }

  private:
    std::string text_;
    std::size_t readOffset_ = 0;
};

}  // namespace tallymark
