#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "session/DataSink.hpp"
#include "utils/FileDescriptor.hpp"

namespace PramoService::SocketCommunication {

// Streams the trace file to disk through a fixed buffer; the file is never held in memory.
// Opened without following a symbolic link, so a link planted at the path cannot redirect
// the write, and only a regular file is accepted. A failed open or write only marks the sink
// failed; the loop keeps reading.
class FileSink : public DataSink {
  public:
    explicit FileSink(const std::string& path);
    void write(std::string_view bytes) override;
    // Ends the transfer: flushes, closes, and returns the size of the stored file, taken from
    // the open descriptor; -1 when some bytes could not be stored.
    std::int64_t finish();

  private:
    bool isRegularFile() const;
    bool flushBuffer();

    Utils::FileDescriptor file_;
    std::vector<char> buffer_;
    bool failed_;
};

}  // namespace PramoService::SocketCommunication
