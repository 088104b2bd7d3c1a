#pragma once

#include <cstddef>
#include <string>

namespace PramoServiceTests {

// Data bytes of a transfer: every value 0 to 255 occurs, zero bytes included.
inline std::string patternBytes(std::size_t count, std::size_t offset = 0) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<char>(((i + offset) * 7 + 3) % 256);
    }
    return bytes;
}

}  // namespace PramoServiceTests
