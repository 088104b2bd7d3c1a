#include "session/MetadataParser.hpp"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "cli/Log.hpp"

namespace PramoService::SocketCommunication {

namespace {

using Logger::Log;

constexpr const char* traceCorrupted = "CPU Trace file metadata is corrupted";
constexpr const char* heapCorrupted = "JavaScript HeapInfo metadata is corrupted";

// strtoll's reading: leading blanks and a sign allowed, stops at the first non-digit, but at
// least one digit and no overflow.
std::optional<std::int64_t> parseSize(const std::string& value) {
    const char* begin = value.c_str();
    char* end = nullptr;
    errno = 0;
    const long long number = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(number);
}

// The file is always created directly inside /tmp: no separator, no directory names, and no
// zero byte that would make the opened path differ from the announced one.
bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace

std::optional<TraceFileMetadata> MetadataParser::parseTraceFileMetadata(
    const std::string& message) {
    constexpr std::size_t payloadOffset = std::string_view(traceKeyword).size() + 1;
    if (message.find(traceKeyword) == std::string::npos || message.size() < payloadOffset) {
        Log::error(traceCorrupted);
        return std::nullopt;
    }
    const std::string payload = message.substr(payloadOffset);
    const auto hash = payload.find('#');
    if (hash == std::string::npos) {
        Log::error(traceCorrupted);
        return std::nullopt;
    }
    const std::string namePart = payload.substr(0, hash);
    const std::string sizePart = payload.substr(hash + 1);
    const auto nameColon = namePart.find(':');
    const auto sizeColon = sizePart.find(':');
    if (nameColon == std::string::npos || sizeColon == std::string::npos ||
        !namePart.starts_with("trace-filename") || !sizePart.starts_with("trace-filesize")) {
        Log::error(traceCorrupted);
        return std::nullopt;
    }
    TraceFileMetadata metadata;
    metadata.fileName = namePart.substr(nameColon + 1);
    const auto size = parseSize(sizePart.substr(sizeColon + 1));
    if (!isPlainFileName(metadata.fileName) || !size) {
        Log::error(traceCorrupted);
        return std::nullopt;
    }
    metadata.fileSize = *size;
    return metadata;
}

std::optional<JavaScriptHeapInfoMetadata> MetadataParser::parseJavaScriptHeapInfoMetadata(
    const std::string& message) {
    constexpr std::size_t payloadOffset = std::string_view(heapKeyword).size() + 1;
    if (message.find(heapKeyword) == std::string::npos || message.size() < payloadOffset) {
        Log::error(heapCorrupted);
        return std::nullopt;
    }
    const std::string payload = message.substr(payloadOffset);
    const auto colon = payload.find(':');
    if (!payload.starts_with("js-heapinfo-size") || colon == std::string::npos) {
        Log::error(heapCorrupted);
        return std::nullopt;
    }
    const auto size = parseSize(payload.substr(colon + 1));
    if (!size) {
        Log::error(heapCorrupted);
        return std::nullopt;
    }
    return JavaScriptHeapInfoMetadata{*size};
}

}  // namespace PramoService::SocketCommunication
