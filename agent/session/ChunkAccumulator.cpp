#include "session/ChunkAccumulator.hpp"

#include <cstring>
#include <utility>

namespace PramoService::SocketCommunication {

namespace {

// The offset of the last end marker, as rfind gives it. rfind compares the marker at every
// offset from the end, which cost more than the read itself; memrchr jumps between the
// places where the marker's first byte occurs.
std::size_t findLastMarker(std::string_view chunk, std::string_view marker) {
    if (chunk.size() < marker.size()) {
        return std::string_view::npos;
    }
    std::size_t candidates = chunk.size() - marker.size() + 1;
    while (candidates > 0) {
        const void* found = ::memrchr(chunk.data(), marker.front(), candidates);
        if (found == nullptr) {
            break;
        }
        const auto offset =
            static_cast<std::size_t>(static_cast<const char*>(found) - chunk.data());
        if (std::memcmp(chunk.data() + offset, marker.data(), marker.size()) == 0) {
            return offset;
        }
        candidates = offset;
    }
    return std::string_view::npos;
}

}  // namespace

ChunkAccumulator::ChunkAccumulator(std::shared_ptr<DataSink> sink, std::int64_t expectedSize)
    : sink_(std::move(sink)), expectedSize_(expectedSize) {}

ChunkAccumulator::Progress ChunkAccumulator::accept(std::string_view chunk) {
    received_ += static_cast<std::int64_t>(chunk.size());
    const auto marker = findLastMarker(chunk, endMarker);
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
