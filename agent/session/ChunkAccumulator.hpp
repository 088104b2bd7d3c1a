#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "session/DataSink.hpp"

namespace PramoService::SocketCommunication {

// The per-chunk rule of the data phase, shared by the trace file and the heap summary: count
// the bytes, strip the last end marker and what follows it, hand the rest to the sink, and
// compare the count with the announced size. The count stays 64-bit to the end, so transfers
// of 4 GiB and more are judged correctly.
class ChunkAccumulator {
  public:
    enum class Progress { needMore, complete, overrun };

    ChunkAccumulator(std::shared_ptr<DataSink> sink, std::int64_t expectedSize);

    Progress accept(std::string_view chunk);
    std::int64_t getReceived() const { return received_; }
    std::int64_t getExpectedSize() const { return expectedSize_; }

    static constexpr std::string_view endMarker = "profiler-trace-data-end";

  private:
    std::shared_ptr<DataSink> sink_;
    std::int64_t expectedSize_;
    std::int64_t received_ = 0;
};

}  // namespace PramoService::SocketCommunication
