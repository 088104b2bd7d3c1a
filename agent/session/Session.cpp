#include "session/Session.hpp"

#include <asio/buffer.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>
#include <chrono>
#include <utility>

#include "session/MessageDispatcher.hpp"
#include "session/ProcessExit.hpp"

namespace PramoService::SocketCommunication {

namespace {

using Logger::Log;

constexpr std::chrono::seconds readDeadline{30};

// Consecutive failed writes; the agent runs one session per process.
int writeRetryCount = 0;

}  // namespace

Session::Session(asio::io_context& ioContext, asio::ip::tcp::socket socket,
                 const std::shared_ptr<InputOptions::InputParser>& inputParser,
                 ChunkObserver onDataChunk)
    : ioContext_(ioContext),
      socket_(std::move(socket)),
      deadline_(ioContext_),
      data_{},
      inputParser_(inputParser),
      log_(inputParser->isVerboseMode()),
      onDataChunk_(std::move(onDataChunk)) {
    // Sends made directly by doWrite must never block the event loop.
    socket_.non_blocking(true);
}

void Session::start() {
    deadline_.async_wait(
        [self = shared_from_this()](const asio::error_code&) { self->checkDeadline(); });
    readAndDispatch();
}

// Moves the connection's deadline to 30 s from now and zero-fills the buffer, as every read
// begins. The watch notices the later deadline when its current wait ends and waits again.
Session::Clock::time_point Session::prepareRead() {
    const auto now = Clock::now();
    deadlineAt_ = now + readDeadline;
    data_.fill('\0');
    return now;
}

void Session::doRead(ReadCallback callback) {
    auto self = shared_from_this();
    prepareRead();
    socket_.async_read_some(
        asio::buffer(data_),
        [self, callback = std::move(callback)](const asio::error_code& error, std::size_t count) {
            if (error) {
                Log::error(Log::StringFormat("doRead - error - %s", error.message().c_str()));
                return;
            }
            self->log_.info("Received message");
            if (callback) {
                callback(std::string(self->data_.data(), count), count & 0xFFFFFFFFu);
            }
        });
}

void Session::doWrite(const std::string& message, WriteCallback callback) {
    auto self = shared_from_this();
    log_.info("Sending message");
    auto bytes = std::make_shared<const std::string>(message);
    auto complete = [self, bytes, callback = std::move(callback)](const asio::error_code& error,
                                                                  std::size_t) {
        self->completeWrite(*bytes, callback, error);
    };
    // The first send is attempted here and now, so a caller that ends the process right
    // afterwards has still put a short message on the connection, and so a resend really
    // tries the connection again: an asynchronous write after a failed send would first wait
    // for the socket to become writable, which a broken connection never signals again.
    asio::error_code error;
    const std::size_t sent = socket_.send(asio::buffer(*bytes), 0, error);
    if (error == asio::error::would_block) {
        error = {};
    }
    if (error || sent == bytes->size()) {
        asio::post(ioContext_,
                   [complete = std::move(complete), error, sent] { complete(error, sent); });
        return;
    }
    // The rest waits for room on the connection.
    asio::async_write(socket_, asio::buffer(*bytes) + sent, std::move(complete));
}

void Session::completeWrite(const std::string& message, const WriteCallback& callback,
                            const asio::error_code& error) {
    if (!error) {
        writeRetryCount = 0;
        if (callback) {
            callback();
        }
        return;
    }
    if (writeRetryCount++ >= maxWriteRetries) {
        writeRetryCount = 0;
        Log::error("doWrite : Exhausted max write retries. Closing connection.");
        ProcessExit::now(0);
    }
    Log::error(Log::StringFormat("doWrite - error - %s, Attempt %d", error.message().c_str(),
                                 writeRetryCount));
    doWrite(message, callback);
}

void Session::checkDeadline() {
    if (std::chrono::steady_clock::now() < deadlineAt_) {
        deadline_.expires_at(deadlineAt_);
        deadline_.async_wait(
            [self = shared_from_this()](const asio::error_code&) { self->checkDeadline(); });
        return;
    }
    Log::error(
        "checkDeadline() - Closing connection since the deadline to complete operation has "
        "expired\n");
    ProcessExit::now(0);
}

void Session::readAndDispatch() {
    doRead([self = shared_from_this()](const std::string& message, unsigned int) {
        self->handleMessage(message);
    });
}

void Session::writeThenReadAndDispatch(const std::string& message) {
    doWrite(message, [self = shared_from_this()] { self->readAndDispatch(); });
}

void Session::handleMessage(const std::string& message) {
    using Action = MessageDispatcher::Action;
    const std::string lowered = MessageDispatcher::toLower(message);
    const Action action = MessageDispatcher::dispatch(lowered, *inputParser_);
    if (action == Action::requestStartProfiling || action == Action::requestStopProfiling ||
        action == Action::requestHeapInfo || action == Action::sayBye) {
        log_.info("handleMessage() - Handshake successful");
    }
    switch (action) {
        case Action::answerHello:
        case Action::requestStartProfiling:
        case Action::requestStopProfiling:
        case Action::requestHeapInfo:
            writeThenReadAndDispatch(std::string(MessageDispatcher::answerFor(action)));
            break;
        case Action::sayBye:
            Log::error("handleMessage() - Received unknown message");
            doWrite(std::string(MessageDispatcher::answerFor(action)), [] { ProcessExit::now(0); });
            break;
        case Action::reportNotInProgress:
            log_.warn("Profiling is not in progress");
            ProcessExit::now(0);
        case Action::reportAlreadyInProgress:
            log_.warn("Profiling is already in progress");
            ProcessExit::now(0);
        case Action::reportStarted:
            Log::result("Profiling started");
            ProcessExit::now(0);
        case Action::reportStoppedAndRead:
            Log::result("Profiling stopped");
            readAndDispatch();
            break;
        case Action::receiveTraceMetadata:
            handleTraceMetadata(lowered);
            break;
        case Action::receiveHeapMetadata:
            handleHeapMetadata(lowered);
            break;
        case Action::ignore:
            break;  // no answer; a deadline ends the job
    }
}

}  // namespace PramoService::SocketCommunication
