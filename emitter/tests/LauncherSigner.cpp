/*
 * Loads a PEM private key and signs messages as the launcher does. sign hashes the message with
 * SHA-256, signs the digest through EVP_PKEY_sign to get a DER-encoded ECDSA signature, decodes
 * that into r and s, and writes both in decimal. startupLine puts the JSON-quoted message and the
 * two numbers into one JSON object. makeKeyPair writes a fresh P-256 pair for tests that need
 * their own key.
 */
#include "LauncherSigner.hpp"

#include <openssl/pem.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "crypto/Sha256.hpp"
#include "tallymark/JsonText.hpp"

namespace metrovane::testing {
namespace {

// Lets unique_ptr close the file on every path, including throws. A null FILE from a failed fopen
// is never passed to the deleter.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string decimal(const BIGNUM* number) {
    // BN_bn2dec allocates the text, so it is copied into a std::string and then freed with
    // OPENSSL_free; null means the conversion failed.
    char* text = BN_bn2dec(number);
    if (text == nullptr) throw std::runtime_error("BN_bn2dec failed");
    std::string result(text);
    OPENSSL_free(text);
    return result;
}

}  // namespace

LauncherSigner::LauncherSigner(const std::string& privateKeyPath) {
    const File file(std::fopen(privateKeyPath.c_str(), "r"));
    if (!file) throw std::runtime_error("cannot open private key " + privateKeyPath);
    key_.reset(PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr));
    if (!key_) throw std::runtime_error("no private key in " + privateKeyPath);
}

DecimalSignature LauncherSigner::sign(std::string_view message) const {
    const Sha256Digest digest = sha256(message);
    const PublicKeyContext context(EVP_PKEY_CTX_new(key_.get(), nullptr));
    std::size_t length = 0;
    // The first call, with no output buffer, only reports the largest signature size. The second
    // call then writes the signature and sets length to its real size, which can be smaller
    // because DER integers vary in length.
    if (!context || EVP_PKEY_sign_init(context.get()) != 1 ||
        EVP_PKEY_sign(context.get(), nullptr, &length, digest.data(), digest.size()) != 1) {
        throw std::runtime_error("signing set-up failed");
    }
    std::vector<unsigned char> der(length);
    if (EVP_PKEY_sign(context.get(), der.data(), &length, digest.data(), digest.size()) != 1) {
        throw std::runtime_error("signing failed");
    }
    const unsigned char* cursor = der.data();
    // d2i_ECDSA_SIG advances the pointer it is given, so a separate cursor is passed instead of
    // der.data().
    const EcdsaSignature signature(d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(length)));
    if (!signature) throw std::runtime_error("signature does not decode");
    return {decimal(ECDSA_SIG_get0_r(signature.get())), decimal(ECDSA_SIG_get0_s(signature.get()))};
}

std::string LauncherSigner::startupLine(std::string_view message) const {
    const DecimalSignature signature = sign(message);
    // quoted() escapes the message for JSON, while r and s are placed between quotes unescaped
    // because the decimal text holds only digits.
    return "{\"message\":" + tallymark::json::quoted(message) + ",\"r\":\"" + signature.r +
           "\",\"s\":\"" + signature.s + "\"}";
}

void LauncherSigner::makeKeyPair(const std::string& privateKeyPath,
                                 const std::string& publicKeyPath) {
    // Each fopen in write mode below truncates an existing file at that path.
    const PublicKey key(EVP_EC_gen("P-256"));
    if (!key) throw std::runtime_error("key generation failed");
    const File privateFile(std::fopen(privateKeyPath.c_str(), "w"));
    const File publicFile(std::fopen(publicKeyPath.c_str(), "w"));
    if (!privateFile || !publicFile ||
        PEM_write_PrivateKey(privateFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) !=
            1 ||
        PEM_write_PUBKEY(publicFile.get(), key.get()) != 1) {
        throw std::runtime_error("cannot write the key pair");
    }
}

}  // namespace metrovane::testing
