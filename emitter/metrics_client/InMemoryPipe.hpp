#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include "ByteSink.hpp"
#include "ByteSource.hpp"

namespace tallymark {

// A synchronous pipe between two threads with no buffer of its own: a write blocks until the
// reader has taken all of its bytes. Closing the write end gives the reader the end of the
// stream; closing the read end makes pending and later writes fail, so a writer whose reader
// has given up never hangs.
class InMemoryPipe {
  public:
    class WriteEnd : public ByteSink {
      public:
        explicit WriteEnd(std::shared_ptr<InMemoryPipe> pipe) : pipe_(std::move(pipe)) {}
        ~WriteEnd() override { close(); }
        WriteEnd(WriteEnd&&) = default;
        WriteEnd& operator=(WriteEnd&&) = delete;
        WriteEnd(const WriteEnd&) = delete;
        WriteEnd& operator=(const WriteEnd&) = delete;

        Result<void> write(std::string_view bytes) override;
        void close();

      private:
        std::shared_ptr<InMemoryPipe> pipe_;
    };

    class ReadEnd : public ByteSource {
      public:
        explicit ReadEnd(std::shared_ptr<InMemoryPipe> pipe) : pipe_(std::move(pipe)) {}
        ~ReadEnd() override { close(); }
        ReadEnd(ReadEnd&&) = default;
        ReadEnd& operator=(ReadEnd&&) = delete;
        ReadEnd(const ReadEnd&) = delete;
        ReadEnd& operator=(const ReadEnd&) = delete;

        Result<std::size_t> read(char* buffer, std::size_t capacity) override;
        void close();

      private:
        std::shared_ptr<InMemoryPipe> pipe_;
    };

    static std::pair<WriteEnd, ReadEnd> create();

  private:
    Result<void> write(std::string_view bytes);
    Result<std::size_t> read(char* buffer, std::size_t capacity);
    void closeWrite();
    void closeRead();
    template <typename Ready>
    void awaitChange(std::unique_lock<std::mutex>& lock, Ready ready);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::string_view pending_;  // the part of the current write the reader has not taken
    bool writeClosed_ = false;
    bool readClosed_ = false;
};

}  // namespace tallymark
