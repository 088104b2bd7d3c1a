/*
 * Parses and checks the launcher's ECDSA signatures over P-256 with OpenSSL. parsePublicKey
 * accepts only a PEM public key on the prime256v1 curve, and parseDecimal turns the r and s text
 * into numbers. verifyP256 range-checks r and s against the curve order, DER-encodes them and
 * verifies them with the key against a SHA-256 digest. check() holds the verifier in a replaceable
 * static, and callers reach verification through it.
 */
#include "crypto/SignatureVerifier.hpp"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/obj_mac.h>
#include <openssl/pem.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace metrovane {
namespace {

const BIGNUM* p256Order() {
    static const EcGroup group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
    return group ? EC_GROUP_get0_order(group.get()) : nullptr;
}

bool inSignatureRange(const BIGNUM* value, const BIGNUM* order) {
    // Valid ECDSA components lie from 1 to the order minus 1; zero, negatives and values at or
    // above the order are refused before any encoding.
    return !BN_is_zero(value) && !BN_is_negative(value) && BN_cmp(value, order) < 0;
}

std::vector<unsigned char> derEncode(const BIGNUM* r, const BIGNUM* s) {
    EcdsaSignature signature(ECDSA_SIG_new());
    BigNumber rCopy(BN_dup(r));
    BigNumber sCopy(BN_dup(s));
    if (!signature || !rCopy || !sCopy) return {};
    // ECDSA_SIG_set0 takes ownership only when it succeeds, so the copies stay with their handles
    // until then.
    if (ECDSA_SIG_set0(signature.get(), rCopy.get(), sCopy.get()) != 1) return {};
    // The signature owns both numbers now.
    static_cast<void>(rCopy.release());
    static_cast<void>(sCopy.release());
    // The first call, with a null output, only measures the encoding; the second writes it and
    // must give the same length.
    const int length = i2d_ECDSA_SIG(signature.get(), nullptr);
    if (length <= 0) return {};
    std::vector<unsigned char> der(static_cast<std::size_t>(length));
    unsigned char* cursor = der.data();
    if (i2d_ECDSA_SIG(signature.get(), &cursor) != length) return {};
    return der;
}

}  // namespace

std::optional<BigNumber> SignatureVerifier::parseDecimal(std::string_view text) {
    // Digit-only text is required up front, so a minus sign or any non-digit is refused rather
    // than partly read.
    if (text.empty() || text.size() > INT_MAX / 4 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const std::string digits(text);
    BIGNUM* parsed = nullptr;
    const int consumed = BN_dec2bn(&parsed, digits.c_str());
    BigNumber number(parsed);
    // A count short of the text length means parsing stopped early, so the text is refused.
    if (!number || consumed != static_cast<int>(digits.size())) return std::nullopt;
    return number;
}

PublicKey SignatureVerifier::parsePublicKey(std::string_view pem) {
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return nullptr;
    PublicKey key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    // A failed PEM read leaves entries in the thread's error queue; clearing them here keeps them
    // from reaching later OpenSSL callers.
    ERR_clear_error();
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_EC) return nullptr;
    char curve[64] = {};
    std::size_t curveLength = 0;
    if (EVP_PKEY_get_utf8_string_param(key.get(), OSSL_PKEY_PARAM_GROUP_NAME, curve, sizeof curve,
                                       &curveLength) != 1 ||
        std::string_view(curve, curveLength) != SN_X9_62_prime256v1) {
        return nullptr;
    }
    return key;
}

bool SignatureVerifier::verifyP256(EVP_PKEY* key, const Sha256Digest& digest, const BIGNUM* r,
                                   const BIGNUM* s) {
    const BIGNUM* order = p256Order();
    if (order == nullptr || !inSignatureRange(r, order) || !inSignatureRange(s, order)) {
        return false;
    }
    const std::vector<unsigned char> der = derEncode(r, s);
    PublicKeyContext context(EVP_PKEY_CTX_new(key, nullptr));
    const bool valid =
        !der.empty() && context && EVP_PKEY_verify_init(context.get()) == 1 &&
        EVP_PKEY_verify(context.get(), der.data(), der.size(), digest.data(), digest.size()) == 1;
    // A refused signature leaves reasons in the thread's error queue; nobody reads them.
    ERR_clear_error();
    return valid;
}

SignatureVerifier::Check& SignatureVerifier::check() {
    static Check current = verifyP256;
    return current;
}

}  // namespace metrovane
