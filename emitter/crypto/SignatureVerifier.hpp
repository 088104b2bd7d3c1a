#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "crypto/OpenSslHandles.hpp"
#include "crypto/Sha256.hpp"

namespace metrovane {

// ECDSA P-256 verification of a signature given as the integers r and s.
class SignatureVerifier {
  public:
    using Check = std::function<bool(EVP_PKEY* key, const Sha256Digest& digest, const BIGNUM* r,
                                     const BIGNUM* s)>;

    // Parses a non-negative base-10 integer of any size. The whole text must be digits: no
    // sign, no white space, not empty.
    static std::optional<BigNumber> parseDecimal(std::string_view text);

    // The first PEM block of `pem` as a P-256 public key, or null when it is not one.
    static PublicKey parsePublicKey(std::string_view pem);

    // Valid only when 1 <= r, s <= n-1 and the signature verifies over `digest`.
    static bool verifyP256(EVP_PKEY* key, const Sha256Digest& digest, const BIGNUM* r,
                           const BIGNUM* s);

    // The check the authentication uses; verifyP256 unless replaced.
    static Check& check();
};

}  // namespace metrovane
