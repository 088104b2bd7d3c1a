// The Session's data phase: the metadata step, the trace file and heap summary receptions and
// the chunk loop they share.
#include <asio/buffer.hpp>
#include <asio/post.hpp>

#include "cli/Log.hpp"
#include "session/FileSink.hpp"
#include "session/MemorySink.hpp"
#include "session/MetadataParser.hpp"
#include "session/ProcessExit.hpp"
#include "session/Session.hpp"
#include "utils/Helper.hpp"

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
            metadata, [session = self->weak_from_this(), metadata](
                          const std::string& path, std::int64_t count, std::int64_t storedSize) {
                if (const auto alive = session.lock()) {
                    alive->checkTraceFile(path, count, storedSize, metadata->fileSize);
                }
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
        self->readJavaScriptHeapInfoData(
            metadata, [session = self->weak_from_this()](const std::string& text, std::int64_t) {
                if (const auto alive = session.lock()) {
                    alive->finishHeapInfo(text);
                }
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
        const std::int64_t storedSize = sink->finish();
        if (completion) {
            completion(path, accumulator->getReceived(), storedSize);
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
    chunkAccumulator_ = accumulator;
    chunkLoopDone_ = std::move(done);
    readChunks();
}

// Each chunk is one read of at most 1024 bytes into the zero-filled buffer, as doRead makes
// it, but a chunk that is already there is taken at once, without a round through the event
// loop (which would cost a poll of the socket per chunk). Only when none is there does the
// loop wait, for the socket to become readable: the read that found nothing has begun the
// wait (buffer zeroed, deadline moved), and the chunk is read when the wait ends.
void Session::readChunks() {
    for (int chunk = 0; chunk < chunksPerTurn; ++chunk) {
        const auto started = prepareRead();
        asio::error_code error;
        const std::size_t count = socket_.read_some(asio::buffer(data_), error);
        if (error == asio::error::would_block) {
            waitForChunk();
            return;
        }
        if (!takeChunk(error, count, started)) {
            return;
        }
    }
    // The budget of this turn is spent: continue after the other work of the event loop.
    asio::post(ioContext_, [self = shared_from_this()] { self->readChunks(); });
}

void Session::waitForChunk() {
    socket_.async_wait(asio::socket_base::wait_read,
                       [self = shared_from_this()](const asio::error_code& error) {
                           if (error) {
                               self->takeChunk(error, 0, Clock::now());  // reports it
                               return;
                           }
                           self->readChunks();
                       });
}

// One iteration of the chunk loop; true when the next chunk is wanted.
bool Session::takeChunk(const asio::error_code& error, std::size_t count,
                        Clock::time_point arrival) {
    if (error) {
        Log::error(Log::StringFormat("doRead - error - %s", error.message().c_str()));
        return false;
    }
    // Tested first: the line is too long for a string without a heap allocation.
    if (log_.isVerbose()) {
        log_.info("Received message");
    }
    if (onDataChunk_) {
        onDataChunk_(arrival);
    }
    const auto progress = chunkAccumulator_->accept(std::string_view(data_.data(), count));
    // Built only when it is printed: this runs for every 1024 bytes.
    if (log_.isVerbose()) {
        log_.info("Data received so far: " + std::to_string(chunkAccumulator_->getReceived()) +
                  " Total file size: " + std::to_string(chunkAccumulator_->getExpectedSize()));
    }
    if (progress == ChunkAccumulator::Progress::needMore) {
        return true;
    }
    const ChunkLoopDone done = std::move(chunkLoopDone_);
    done(progress);
    return false;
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
