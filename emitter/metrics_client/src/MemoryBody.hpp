#pragma once

#include <string>
#include <string_view>

#include "ByteSink.hpp"

namespace tallymark {

// A batch held in memory: the serializer writes it whole, then the publisher posts its text.
// Its size is bounded by the cache's flush limits.
class MemoryBody : public ByteSink {
  public:
    Result<void> write(std::string_view bytes) override;

    std::string_view text() const { return text_; }

  private:
    std::string text_;
};

}  // namespace tallymark
