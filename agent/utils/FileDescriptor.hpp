#pragma once

#include <unistd.h>

#include <utility>

namespace PramoService::Utils {

// Owns one POSIX descriptor and closes it exactly once.
class FileDescriptor {
  public:
    explicit FileDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept
        : descriptor_(std::exchange(other.descriptor_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset();
            descriptor_ = std::exchange(other.descriptor_, -1);
        }
        return *this;
    }
    ~FileDescriptor() { reset(); }

    int get() const { return descriptor_; }
    bool isValid() const { return descriptor_ >= 0; }

    // Returns false when close reports an error (for a file: data may not have reached it).
    bool reset() {
        bool closed = true;
        if (descriptor_ >= 0) {
            closed = ::close(descriptor_) == 0;
            descriptor_ = -1;
        }
        return closed;
    }

  private:
    int descriptor_;
};

}  // namespace PramoService::Utils
