#include "session/FileSink.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace PramoService::SocketCommunication {

namespace {
constexpr std::size_t bufferCapacity = 64 * 1024;
}

// O_NOFOLLOW: a link planted under /tmp must not redirect the trace into another file.
// O_NONBLOCK: a FIFO planted there must fail the open instead of blocking the event loop,
// and with it every deadline; it changes nothing for a regular file.
FileSink::FileSink(const std::string& path)
    : file_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                   0644)),
      failed_(!file_.isValid()) {
    buffer_.reserve(bufferCapacity);
}

void FileSink::write(std::string_view bytes) {
    if (failed_) {
        return;
    }
    if (buffer_.size() + bytes.size() > bufferCapacity && !flushBuffer()) {
        return;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

bool FileSink::finish() {
    if (!failed_) {
        flushBuffer();
    }
    if (!file_.reset()) {
        failed_ = true;
    }
    return !failed_;
}

bool FileSink::flushBuffer() {
    std::size_t written = 0;
    while (written < buffer_.size()) {
        const ssize_t count =
            ::write(file_.get(), buffer_.data() + written, buffer_.size() - written);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            failed_ = true;
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    buffer_.clear();
    return true;
}

}  // namespace PramoService::SocketCommunication
