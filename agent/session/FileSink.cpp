#include "session/FileSink.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace PramoService::SocketCommunication {

namespace {
constexpr std::size_t bufferCapacity = 64 * 1024;
}

// O_NOFOLLOW: a link planted under /tmp must not redirect the trace into another file.
// O_NONBLOCK: opening a FIFO planted there must not block the event loop, and with it every
// deadline; it changes nothing for a regular file. Whatever else was opened (a FIFO someone
// reads, a device) is refused by its type, before a byte goes into it.
FileSink::FileSink(const std::string& path)
    : file_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                   0644)),
      failed_(!file_.isValid() || !isRegularFile()) {
    if (failed_) {
        file_.reset();
    }
    buffer_.reserve(bufferCapacity);
}

bool FileSink::isRegularFile() const {
    struct stat info {};
    return ::fstat(file_.get(), &info) == 0 && S_ISREG(info.st_mode);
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

std::int64_t FileSink::finish() {
    struct stat info {};
    const bool measured = !failed_ && flushBuffer() && ::fstat(file_.get(), &info) == 0;
    const bool closed = file_.reset();
    return measured && closed ? std::int64_t{info.st_size} : -1;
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
