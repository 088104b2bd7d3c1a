#include "session/ChunkAccumulator.hpp"

#include <utility>

namespace PramoService::SocketCommunication {

ChunkAccumulator::ChunkAccumulator(std::shared_ptr<DataSink> sink, std::int64_t expectedSize)
    : sink_(std::move(sink)), expectedSize_(expectedSize) {}

ChunkAccumulator::Progress ChunkAccumulator::accept(std::string_view chunk) {
    received_ += static_cast<std::int64_t>(chunk.size());
    const auto marker = chunk.rfind(endMarker);
    if (marker != std::string_view::npos) {
        // Bytes behind the marker are dropped but still counted, so they fail the transfer.
        sink_->write(chunk.substr(0, marker));
        received_ -= static_cast<std::int64_t>(endMarker.size());
    } else {
        sink_->write(chunk);
    }
    if (received_ < expectedSize_) {
        return Progress::needMore;
    }
    return received_ == expectedSize_ ? Progress::complete : Progress::overrun;
}

}  // namespace PramoService::SocketCommunication
