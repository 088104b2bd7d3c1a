/*
 * Appends every write to one string and reads it back from a running offset; a read at the end
 * returns 0.
 */
#include "MemoryBody.hpp"

#include <algorithm>

namespace tallymark {

Result<void> MemoryBody::write(std::string_view bytes) {
    text_.append(bytes);
    return {};
}

Result<std::size_t> MemoryBody::read(char* buffer, std::size_t capacity) {
    const std::size_t count = std::min(capacity, text_.size() - readOffset_);
    text_.copy(buffer, count, readOffset_);
    readOffset_ += count;
    return count;
}

}  // namespace tallymark
