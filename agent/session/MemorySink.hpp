#pragma once

#include <string>

#include "session/DataSink.hpp"

namespace PramoService::SocketCommunication {

// Collects the heap summary in memory; bounded by the announced size through the chunk loop.
class MemorySink : public DataSink {
  public:
    void write(std::string_view bytes) override { text_.append(bytes); }
    const std::string& getText() const { return text_; }

  private:
    std::string text_;
};

}  // namespace PramoService::SocketCommunication
