// The Session's data phase: the metadata step, the trace file and heap summary receptions and
// the chunk loop they share.
#include "cli/Log.hpp"
#include "runtime/Helper.hpp"
#include "session/FileSink.hpp"
#include "session/MemorySink.hpp"
#include "session/MetadataParser.hpp"
#include "session/ProcessExit.hpp"
#include "session/Session.hpp"

namespace PramoService::SocketCommunication {

namespace {
using Logger::Log;
using Utils::Helper;
constexpr const char* heapFailure = "Error receiving and processing JavaScript HeapInfo data";
}  // namespace

void Session::handleTraceMetadata(const std::string& lowered) {
    const auto parsed = MetadataParser::parseTraceFileMetadata(lowered);
    if (!parsed) {
        ProcessExit::now(0);
    }
    log_.info("Received CPU Trace file metadata");
    auto metadata = std::make_shared<const TraceFileMetadata>(*parsed);
    auto self = shared_from_this();
    doWrite("ack-profiler-trace-metadata", [self, metadata] {
        self->readCPUTraceFileData(
            metadata,
            [self, metadata](const std::string& path, std::int64_t count, std::int64_t storedSize) {
                self->checkTraceFile(path, count, storedSize, metadata->fileSize);
            });
    });
}

void Session::handleHeapMetadata(const std::string& lowered) {
    const auto parsed = MetadataParser::parseJavaScriptHeapInfoMetadata(lowered);
    if (!parsed) {
        ProcessExit::now(0);
    }
    log_.info("Received JavaScript HeapInfo metadata");
    auto metadata = std::make_shared<const JavaScriptHeapInfoMetadata>(*parsed);
    auto self = shared_from_this();
    doWrite("js-heapinfo-metadata-ack", [self, metadata] {
        self->readJavaScriptHeapInfoData(metadata, [self](const std::string& text, std::int64_t) {
            self->finishHeapInfo(text);
        });
    });
}

void Session::readCPUTraceFileData(const std::shared_ptr<const TraceFileMetadata>& metadata,
                                   TraceCompletion completion) {
    if (!metadata) {
        Log::error("readCPUTraceFileData: Missing tracefile metadata");
        return;
    }
    const std::string path = "/tmp/" + metadata->fileName;
    auto sink = std::make_shared<FileSink>(path);
    auto accumulator = std::make_shared<ChunkAccumulator>(sink, metadata->fileSize);
    // An overrun ends the loop too; the final check then fails on the count.
    readFileChunksAsync(accumulator, [sink, accumulator, path, completion = std::move(completion)](
                                         ChunkAccumulator::Progress) {
        sink->finish();
        if (completion) {
            completion(path, accumulator->getReceived(), sink->getStoredSize());
        }
    });
}

void Session::readJavaScriptHeapInfoData(
    const std::shared_ptr<const JavaScriptHeapInfoMetadata>& metadata, HeapCompletion completion) {
    if (!metadata) {
        Log::error("readJavaScriptHeapInfoData: Missing JavaScript HeapInfo metadata");
        return;
    }
    auto sink = std::make_shared<MemorySink>();
    auto accumulator = std::make_shared<ChunkAccumulator>(sink, metadata->size);
    readFileChunksAsync(accumulator, [sink, accumulator, completion = std::move(completion)](
                                         ChunkAccumulator::Progress progress) {
        if (progress == ChunkAccumulator::Progress::overrun) {
            Log::error(heapFailure);
            ProcessExit::now(0);
        }
        if (completion) {
            completion(sink->getText(), accumulator->getReceived());
        }
    });
}

void Session::readFileChunksAsync(const std::shared_ptr<ChunkAccumulator>& accumulator,
                                  ChunkLoopDone done) {
    auto self = shared_from_this();
    doRead([self, accumulator, done = std::move(done)](const std::string& chunk, unsigned int) {
        if (self->onDataChunk_) {
            self->onDataChunk_();
        }
        const auto progress = accumulator->accept(chunk);
        // Built only when it is printed: this runs for every 1024 bytes.
        if (self->log_.isVerbose()) {
            self->log_.info("Data received so far: " + std::to_string(accumulator->getReceived()) +
                            " Total file size: " + std::to_string(accumulator->getExpectedSize()));
        }
        if (progress == ChunkAccumulator::Progress::needMore) {
            self->readFileChunksAsync(accumulator, done);
        } else {
            done(progress);
        }
    });
}

// The size comes from the descriptor the bytes went through: opening the path again could
// meet whatever has been put there meanwhile, and block on it.
void Session::checkTraceFile(const std::string& path, std::int64_t count, std::int64_t storedSize,
                             std::int64_t announcedSize) {
    const bool passed = storedSize >= 0 && Helper::fileExists(path) && storedSize == count &&
                        count == announcedSize;
    if (!passed) {
        Log::error("Error receiving and processing CPU trace file");
        Log::error(Log::StringFormat("Trace file path: %s", path.c_str()));
        ProcessExit::now(0);
    }
    doWrite("profiler-trace-file-received", nullptr);
    Log::result(Log::StringFormat("%s%s", "Profile trace dumped to : ", path.c_str()));
    ProcessExit::now(0);
}

void Session::finishHeapInfo(const std::string& text) {
    if (text.empty()) {
        Log::error(heapFailure);
        ProcessExit::now(0);
    }
    doWrite("js-heapinfo-received", nullptr);
    // Concatenated rather than formatted with %s, which would cut the summary at a zero byte.
    Log::result("JavaScript HeapInfo: " + text);
    ProcessExit::now(0);
}

}  // namespace PramoService::SocketCommunication
