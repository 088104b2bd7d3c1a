#pragma once

#include <string_view>

namespace PramoService::SocketCommunication {

// Where the chunk loop puts accepted bytes: the trace file or the heap summary text.
class DataSink {
  public:
    virtual ~DataSink() = default;
    virtual void write(std::string_view bytes) = 0;
};

}  // namespace PramoService::SocketCommunication
