#pragma once

#include <array>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "cli/InputParser.hpp"
#include "cli/Log.hpp"
#include "session/ChunkAccumulator.hpp"
#include "session/TransferMetadata.hpp"

namespace PramoService::SocketCommunication {

// The one connection with the target application. It lives only through the shares its
// pending read, write and deadline watch hold; every job ends by ending the process.
class Session : public std::enable_shared_from_this<Session> {
  public:
    using ReadCallback = std::function<void(const std::string&, unsigned int)>;
    using WriteCallback = std::function<void()>;
    // `storedSize` is the size of the written file, from its open descriptor; -1 when some
    // bytes could not be stored.
    using TraceCompletion =
        std::function<void(const std::string& path, std::int64_t count, std::int64_t storedSize)>;
    using HeapCompletion = std::function<void(const std::string& text, std::int64_t count)>;
    using ChunkLoopDone = std::function<void(ChunkAccumulator::Progress)>;
    using Clock = std::chrono::steady_clock;
    // Told the arrival time of every chunk of the data phase, so the job deadline can follow a
    // transfer that is still making progress.
    using ChunkObserver = std::function<void(Clock::time_point)>;

    Session(asio::io_context& ioContext, asio::ip::tcp::socket socket,
            const std::shared_ptr<InputOptions::InputParser>& inputParser,
            ChunkObserver onDataChunk);

    void start();
    void doRead(ReadCallback callback);
    void doWrite(const std::string& message, WriteCallback callback);
    void checkDeadline();
    void handleMessage(const std::string& message);

    void readCPUTraceFileData(const std::shared_ptr<const TraceFileMetadata>& metadata,
                              TraceCompletion completion);
    void readJavaScriptHeapInfoData(
        const std::shared_ptr<const JavaScriptHeapInfoMetadata>& metadata,
        HeapCompletion completion);
    // The one chunk loop; the accumulator's sink decides where the bytes go. `done` runs once,
    // when the count reaches or passes the announced size.
    void readFileChunksAsync(const std::shared_ptr<ChunkAccumulator>& accumulator,
                             ChunkLoopDone done);

    static constexpr std::size_t readSize = 1024;
    static constexpr int maxWriteRetries = 3;
    // Chunks read in one turn of the event loop while they are already there; then the loop
    // gets its turn, so timers and deadlines are served during the longest transfer.
    static constexpr int chunksPerTurn = 64;

  private:
    void readAndDispatch();
    void writeThenReadAndDispatch(const std::string& message);
    void completeWrite(const std::string& message, const WriteCallback& callback,
                       const asio::error_code& error);
    void handleTraceMetadata(const std::string& lowered);
    void handleHeapMetadata(const std::string& lowered);
    Clock::time_point prepareRead();
    void readChunks();
    void waitForChunk();
    bool takeChunk(const asio::error_code& error, std::size_t count, Clock::time_point arrival);
    void checkTraceFile(const std::string& path, std::int64_t count, std::int64_t storedSize,
                        std::int64_t announcedSize);
    void finishHeapInfo(const std::string& text);

    asio::io_context& ioContext_;
    asio::ip::tcp::socket socket_;
    asio::steady_timer deadline_;
    // When the connection's deadline passes: 30 s after the start of the latest read. The
    // timer is moved to it only when it fires early, which keeps the per-read cost low.
    std::chrono::steady_clock::time_point deadlineAt_{};
    std::array<char, readSize> data_;
    std::shared_ptr<InputOptions::InputParser> inputParser_;
    Logger::Log log_;
    ChunkObserver onDataChunk_;
    // The data phase's state, set once when it begins: nothing is built or copied per chunk.
    // What it holds refers to the Session only weakly; a share here would keep the Session
    // alive for ever after a job that ends before its data phase does.
    std::shared_ptr<ChunkAccumulator> chunkAccumulator_;
    ChunkLoopDone chunkLoopDone_;
};

}  // namespace PramoService::SocketCommunication
