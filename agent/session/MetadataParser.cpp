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

// What follows the keyword and the separator behind it, wherever the keyword stands; nothing
// when the keyword is missing or the message ends before the separator.
std::optional<std::string> payloadAfter(const std::string& message, std::string_view keyword) {
    const std::size_t offset = keyword.size() + 1;
    if (message.find(keyword) == std::string::npos || message.size() < offset) {
        return std::nullopt;
    }
    return message.substr(offset);
}

// Every way an announcement can be corrupted ends with its one error line.
std::nullopt_t corrupted(const char* line) {
    Log::error(line);
    return std::nullopt;
}

}  // namespace

std::optional<TraceFileMetadata> MetadataParser::parseTraceFileMetadata(
    const std::string& message) {
    const auto payload = payloadAfter(message, traceKeyword);
    const auto hash = payload ? payload->find('#') : std::string::npos;
    if (hash == std::string::npos) {
        return corrupted(traceCorrupted);
    }
    const std::string namePart = payload->substr(0, hash);
    const std::string sizePart = payload->substr(hash + 1);
    const auto nameColon = namePart.find(':');
    const auto sizeColon = sizePart.find(':');
    if (nameColon == std::string::npos || sizeColon == std::string::npos ||
        !namePart.starts_with("trace-filename") || !sizePart.starts_with("trace-filesize")) {
        return corrupted(traceCorrupted);
    }
    TraceFileMetadata metadata;
    metadata.fileName = namePart.substr(nameColon + 1);
    const auto size = parseSize(sizePart.substr(sizeColon + 1));
    if (!isPlainFileName(metadata.fileName) || !size) {
        return corrupted(traceCorrupted);
    }
    metadata.fileSize = *size;
    return metadata;
}

std::optional<JavaScriptHeapInfoMetadata> MetadataParser::parseJavaScriptHeapInfoMetadata(
    const std::string& message) {
    const auto payload = payloadAfter(message, heapKeyword);
    const auto colon = payload ? payload->find(':') : std::string::npos;
    if (colon == std::string::npos || !payload->starts_with("js-heapinfo-size")) {
        return corrupted(heapCorrupted);
    }
    const auto size = parseSize(payload->substr(colon + 1));
    if (!size) {
        return corrupted(heapCorrupted);
    }
    return JavaScriptHeapInfoMetadata{*size};
}

}  // namespace PramoService::SocketCommunication
