#pragma once

#include <cstdint>
#include <string>

namespace PramoService::SocketCommunication {

// What the application announced for a transfer; never changed after parsing.
struct TraceFileMetadata {
    std::string fileName;
    std::int64_t fileSize = 0;
};

struct JavaScriptHeapInfoMetadata {
    std::int64_t size = 0;
};

}  // namespace PramoService::SocketCommunication
