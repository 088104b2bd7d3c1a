#pragma once

#include <optional>
#include <string>

#include "session/TransferMetadata.hpp"

namespace PramoService::SocketCommunication {

// Parses the two transfer announcements. A corrupted one prints its error line and yields
// nothing; the caller ends the process. No socket and no exit here, so any text can be fed in.
class MetadataParser {
  public:
    static std::optional<TraceFileMetadata> parseTraceFileMetadata(const std::string& message);
    static std::optional<JavaScriptHeapInfoMetadata> parseJavaScriptHeapInfoMetadata(
        const std::string& message);

    static constexpr const char* traceKeyword = "profiler-trace-metadata";
    static constexpr const char* heapKeyword = "js-heapinfo-metadata";
};

}  // namespace PramoService::SocketCommunication
