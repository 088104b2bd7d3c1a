/*
 * Collects a batch in one string; each write appends and succeeds.
 */
#include "MemoryBody.hpp"

namespace tallymark {

Result<void> MemoryBody::write(std::string_view bytes) {
    text_.append(bytes);
    return {};
}

}  // namespace tallymark
