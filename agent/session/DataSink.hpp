#pragma once

#include <string_view>

namespace PramoService::SocketCommunication {

// Where the chunk loop puts accepted bytes: the trace file or the heap summary text.
class DataSink {
  public:
    virtual ~DataSink() = default;
    virtual void write(std::string_view bytes) = 0;
    // Ends the transfer; false when some bytes could not be stored.
    virtual bool finish() = 0;
};

}  // namespace PramoService::SocketCommunication
