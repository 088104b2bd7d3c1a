#pragma once

#include <array>
#include <string>
#include <string_view>

namespace metrovane {

using Sha256Digest = std::array<unsigned char, 32>;

// SHA-256 of the bytes of `data`.
Sha256Digest sha256(std::string_view data);

// The digest as 64 lower-case hexadecimal digits.
std::string toHex(const Sha256Digest& digest);

}  // namespace metrovane
