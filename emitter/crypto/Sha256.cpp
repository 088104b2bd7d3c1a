/*
 * Computes SHA-256 digests with OpenSSL's one-shot digest call and renders them as lower-case
 * hexadecimal.
 */
#include "crypto/Sha256.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace metrovane {

Sha256Digest sha256(std::string_view data) {
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size()) {
        throw std::runtime_error("SHA-256 digest failed");
    }
    return digest;
}

std::string toHex(const Sha256Digest& digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (const unsigned char byte : digest) {
        // High nibble first: byte 0xA3 becomes a, then 3.
        text += kHex[byte >> 4U];
        text += kHex[byte & 0xFU];
    }
    return text;
}

}  // namespace metrovane
