/*
 * Both ends share one pipe object through shared_ptr, so it lives as long as either end does. A
 * write puts a view of the caller's bytes in pending_ and waits. The reader copies out of that
 * view and signals when it is empty. All state is guarded by one mutex, and the single condition
 * variable is notified on every change that either side might be waiting for.
 */
#include "InMemoryPipe.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace tallymark {

std::pair<InMemoryPipe::WriteEnd, InMemoryPipe::ReadEnd> InMemoryPipe::create() {
    auto pipe = std::make_shared<InMemoryPipe>();
    return {WriteEnd(pipe), ReadEnd(pipe)};
}

template <typename Ready>
void InMemoryPipe::awaitChange(std::unique_lock<std::mutex>& lock, Ready ready) {
    // The other end usually answers within microseconds; a thread that goes to sleep instead
    // costs a wake-up of an idle core, which is far slower (each flush hands over three times).
    constexpr auto kSpin = std::chrono::microseconds(50);
    // The loop spins for up to 50 µs, releasing the lock on each yield so the other side can act.
    // Only after that does it block on the condition variable with the same predicate.
    const auto spinEnd = std::chrono::steady_clock::now() + kSpin;
    while (!ready() && std::chrono::steady_clock::now() < spinEnd) {
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
    }
    // The predicate form handles spurious wake-ups and returns at once if the predicate already
    // holds.
    changed_.wait(lock, ready);
}

Result<void> InMemoryPipe::write(std::string_view bytes) {
    std::unique_lock lock(mutex_);
    if (readClosed_ || writeClosed_) {
        return Error("write on closed pipe");
    }
    // An empty pending_ means nothing is on offer, so an empty write returns without waiting for a
    // reader.
    if (bytes.empty()) {
        return {};
    }
    // pending_ points into the caller's buffer, which is valid only until write returns; this is
    // why write blocks until the reader has drained it.
    pending_ = bytes;
    changed_.notify_all();
    awaitChange(lock, [this] { return pending_.empty() || readClosed_; });
    if (!pending_.empty()) {
        pending_ = {};  // the caller's buffer must not be touched after we return
        return Error("write on closed pipe");
    }
    return {};
}

Result<std::size_t> InMemoryPipe::read(char* buffer, std::size_t capacity) {
    std::unique_lock lock(mutex_);
    awaitChange(lock, [this] { return !pending_.empty() || writeClosed_ || readClosed_; });
    if (readClosed_) {
        return Error("read on closed pipe");
    }
    if (pending_.empty()) {
        return std::size_t{0};  // the writer closed: end of stream
    }
    // With 100 bytes pending and capacity 64, this read copies 64 bytes and 36 remain, so the
    // writer stays blocked until the next read takes the rest.
    const std::size_t count = std::min(capacity, pending_.size());
    std::memcpy(buffer, pending_.data(), count);
    pending_.remove_prefix(count);
    // The notify happens only once the data is drained, because that is all a blocked writer waits
    // for.
    if (pending_.empty()) {
        changed_.notify_all();
    }
    return count;
}

void InMemoryPipe::closeWrite() {
    std::lock_guard lock(mutex_);
    writeClosed_ = true;
    changed_.notify_all();
}

void InMemoryPipe::closeRead() {
    std::lock_guard lock(mutex_);
    readClosed_ = true;
    changed_.notify_all();
}

Result<void> InMemoryPipe::WriteEnd::write(std::string_view bytes) {
    // A moved-from end holds a null pipe_, so writing to it fails and closing it, including from
    // its destructor, does nothing.
    if (!pipe_) {
        return Error("write on closed pipe");
    }
    return pipe_->write(bytes);
}

void InMemoryPipe::WriteEnd::close() {
    if (pipe_) {
        pipe_->closeWrite();
    }
}

Result<std::size_t> InMemoryPipe::ReadEnd::read(char* buffer, std::size_t capacity) {
    if (!pipe_) {
        return Error("read on closed pipe");
    }
    return pipe_->read(buffer, capacity);
}

void InMemoryPipe::ReadEnd::close() {
    if (pipe_) {
        pipe_->closeRead();
    }
}

}  // namespace tallymark
