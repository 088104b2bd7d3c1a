// libFuzzer target over what the application can send before the data phase: the control
// message dispatcher and the trace file and heap summary announcement parsers. Besides "no
// crash" it checks what the agent may do with a text: the action matches the text, the answer
// is one of the agent's own control messages, an accepted trace name stays a plain name
// inside /tmp, and an accepted size is what strtoll reads from the value.
//
// Input: the first byte chooses the options (bit 0 CPU mode, bit 1 start, bit 2 stop, bit 3
// heap summary, bit 4 memory mode); the rest is one received message.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/InputParser.hpp"
#include "session/MessageDispatcher.hpp"
#include "session/MetadataParser.hpp"

namespace {

using PramoService::InputOptions::InputParser;
using PramoService::SocketCommunication::MessageDispatcher;
using PramoService::SocketCommunication::MetadataParser;
using Action = MessageDispatcher::Action;

void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

InputParser optionsFrom(std::uint8_t bits) {
    InputParser options;
    options.setCPUMode((bits & 0x01U) != 0);
    options.setStartProfiling((bits & 0x02U) != 0);
    options.setStopProfiling((bits & 0x04U) != 0);
    options.setGetJavaScriptHeapSummary((bits & 0x08U) != 0);
    options.setMemoryMode((bits & 0x10U) != 0);
    return options;
}

std::int64_t strtollOf(const std::string& value) {
    return static_cast<std::int64_t>(std::strtoll(value.c_str(), nullptr, 10));
}

// Texts the agent acts on when they are the whole message.
constexpr std::string_view wholeTexts[] = {
    "hello",
    "handshake-success-ack",
    "profiling-not-in-progress",
    "profiling-in-progress",
    "profiling-started",
    "profiling-stopped",
};

void checkLowering(const std::string& message, const std::string& lowered) {
    require(lowered.size() == message.size());
    for (std::size_t i = 0; i < message.size(); ++i) {
        const auto byte = static_cast<unsigned char>(message[i]);
        require(lowered[i] == static_cast<char>(std::tolower(byte)));
    }
}

void checkDispatch(const std::string& lowered, const InputParser& options) {
    const Action action = MessageDispatcher::dispatch(lowered, options);
    const bool cpuStart = options.shouldStartProfiling() && options.isCPUMode();
    const bool cpuStop = options.shouldStopProfiling() && options.isCPUMode();
    const bool heap = options.shouldGetJavaScriptHeapSummary();
    switch (action) {
        case Action::answerHello:
            require(lowered == "hello");
            break;
        case Action::requestStartProfiling:
            require(lowered == "handshake-success-ack" && cpuStart);
            break;
        case Action::requestStopProfiling:
            require(lowered == "handshake-success-ack" && !cpuStart && cpuStop);
            break;
        case Action::requestHeapInfo:
            require(lowered == "handshake-success-ack" && !cpuStart && !cpuStop && heap);
            break;
        case Action::sayBye:
            require(lowered == "handshake-success-ack" && !cpuStart && !cpuStop && !heap);
            break;
        case Action::reportNotInProgress:
            require(lowered == "profiling-not-in-progress");
            break;
        case Action::reportAlreadyInProgress:
            require(lowered == "profiling-in-progress");
            break;
        case Action::reportStarted:
            require(lowered == "profiling-started");
            break;
        case Action::reportStoppedAndRead:
            require(lowered == "profiling-stopped");
            break;
        case Action::receiveTraceMetadata:
            require(lowered.starts_with(MetadataParser::traceKeyword));
            break;
        case Action::receiveHeapMetadata:
            require(lowered.starts_with(MetadataParser::heapKeyword));
            break;
        case Action::ignore:
            for (const auto text : wholeTexts) {
                require(lowered != text);
            }
            require(!lowered.starts_with(MetadataParser::traceKeyword));
            require(!lowered.starts_with(MetadataParser::heapKeyword));
            break;
    }
    const std::string_view answer = MessageDispatcher::answerFor(action);
    require(answer.empty() || answer == "hello" || answer == "start-profiling" ||
            answer == "stop-profiling" || answer == "get-js-heapinfo" || answer == "bye");
}

void checkTraceParse(const std::string& message) {
    const auto parsed = MetadataParser::parseTraceFileMetadata(message);
    if (!parsed) {
        return;
    }
    const std::string& name = parsed->fileName;
    require(!name.empty() && name != "." && name != "..");
    require(name.find_first_of(std::string_view("/#\0", 3)) == std::string::npos);
    // The accepted message is marker, one byte, "trace-filename...:" name "#trace-filesize...:"
    // value.
    const std::string payload = message.substr(std::strlen(MetadataParser::traceKeyword) + 1);
    const auto hash = payload.find('#');
    require(hash != std::string::npos);
    const std::string namePart = payload.substr(0, hash);
    const std::string sizePart = payload.substr(hash + 1);
    require(namePart.starts_with("trace-filename") && sizePart.starts_with("trace-filesize"));
    require(namePart.substr(namePart.find(':') + 1) == name);
    require(parsed->fileSize == strtollOf(sizePart.substr(sizePart.find(':') + 1)));
}

void checkHeapParse(const std::string& message) {
    const auto parsed = MetadataParser::parseJavaScriptHeapInfoMetadata(message);
    if (!parsed) {
        return;
    }
    const std::string payload = message.substr(std::strlen(MetadataParser::heapKeyword) + 1);
    require(payload.starts_with("js-heapinfo-size"));
    require(parsed->size == strtollOf(payload.substr(payload.find(':') + 1)));
}

// A well-formed announcement built from the input must be accepted with exactly its values.
void checkWellFormedAccepted(std::string_view bytes) {
    std::int64_t size = 0;
    const std::size_t sizeBytes = std::min(sizeof size, bytes.size());
    std::memcpy(&size, bytes.data(), sizeBytes);
    std::string name;
    for (const char byte : bytes.substr(sizeBytes)) {
        if (byte != '/' && byte != '#' && byte != '\0') {
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(byte)));
        }
    }
    const std::string heap =
        std::string(MetadataParser::heapKeyword) + ":js-heapinfo-size:" + std::to_string(size);
    const auto heapParsed = MetadataParser::parseJavaScriptHeapInfoMetadata(heap);
    require(heapParsed && heapParsed->size == size);
    if (name.empty() || name == "." || name == "..") {
        return;
    }
    const std::string trace = std::string(MetadataParser::traceKeyword) +
                              ":trace-filename:" + name + "#trace-filesize:" + std::to_string(size);
    const auto traceParsed = MetadataParser::parseTraceFileMetadata(trace);
    require(traceParsed && traceParsed->fileName == name && traceParsed->fileSize == size);
}

}  // namespace

// The parsers' error lines would drown the fuzzer's own output: ask libFuzzer to silence the
// target's standard error (it keeps its own reports on a copy of the descriptor). Flags are
// read after this hook, so an added one counts like one given on the command line.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> arguments(*argv, *argv + *argc);
    static char silenceStandardError[] = "-close_fd_mask=2";
    arguments.insert(arguments.begin() + 1, silenceStandardError);
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size() - 1);
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const InputParser options = optionsFrom(data[0]);
    const std::string message(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string lowered = MessageDispatcher::toLower(message);
    checkLowering(message, lowered);
    checkDispatch(lowered, options);
    // The session parses the lowered copy; the parsers must also hold on any raw text.
    for (const std::string* text : {&lowered, &message}) {
        checkTraceParse(*text);
        checkHeapParse(*text);
    }
    checkWellFormedAccepted(message);
    return 0;
}
