#pragma once

#include <string>
#include <utility>

namespace tallymark {

// A failure reported as a value; its text is what ends up in the emitter's log.
class Error {
  public:
    explicit Error(std::string message) : message_(std::move(message)) {}

    const std::string& message() const { return message_; }

  private:
    std::string message_;
};

}  // namespace tallymark
