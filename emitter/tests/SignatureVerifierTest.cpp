/*
 * Tests decimal parsing, P-256 key loading and signature checks in SignatureVerifier, and the
 * launcher's built-in key. parseDecimal takes only a nonempty run of ASCII digits, with leading
 * zeros and any length allowed. parsePublicKey takes only a P-256 key in PEM form. The FreshKey
 * fixture has LauncherSigner write a key pair into a per-process directory and loads its public
 * half. It then checks signatures by parsing r and s, hashing the message with sha256 and calling
 * verifyP256. Altered messages, swapped or zero components and components raised by the group
 * order must all fail.
 */
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "LauncherSigner.hpp"
#include "app/LauncherAuthentication.hpp"
#include "crypto/SignatureVerifier.hpp"

namespace metrovane {
namespace {

using testing::LauncherSigner;

TEST(SignatureVerifier, DecimalTextMustBeDigitsOnly) {
    EXPECT_TRUE(SignatureVerifier::parseDecimal("0"));
    EXPECT_TRUE(SignatureVerifier::parseDecimal("007"));
    EXPECT_TRUE(SignatureVerifier::parseDecimal(std::string(300, '9')));
    // Each rejected text adds a sign, whitespace, a newline, a letter, a hex prefix, an exponent
    // or a decimal point to otherwise valid digits.
    for (const char* bad : {"", "-1", "+1", " 1", "1 ", "1\n", "12a", "0x10", "1e3", "1.0"}) {
        EXPECT_FALSE(SignatureVerifier::parseDecimal(bad)) << '"' << bad << '"';
    }
    // The view is 4 bytes long and includes the NUL, so parsing must follow the view's length
    // rather than stop at a terminator.
    EXPECT_FALSE(
        SignatureVerifier::parseDecimal(std::string_view("12\0"
                                                         "3",
                                                         4)));
}

// A key pair made for this test run.
class FreshKey : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the name keeps concurrent runs apart; mkdir fails if the directory
        // already exists, which fails setup.
        directory_ = "/tmp/metrovane-keys-" + std::to_string(::getpid());
        ASSERT_EQ(::mkdir(directory_.c_str(), 0700), 0);
        LauncherSigner::makeKeyPair(directory_ + "/private.pem", directory_ + "/public.pem");
        std::ifstream file(directory_ + "/public.pem");
        std::stringstream pem;
        pem << file.rdbuf();
        key_ = SignatureVerifier::parsePublicKey(pem.str());
        ASSERT_TRUE(key_);
    }
    void TearDown() override {
        ::unlink((directory_ + "/private.pem").c_str());
        ::unlink((directory_ + "/public.pem").c_str());
        ::rmdir(directory_.c_str());
    }
    // Returns false as soon as either number fails to parse, so verifyP256 only ever receives two
    // parsed numbers.
    bool verifies(const std::string& message, const std::string& r, const std::string& s) {
        const auto rNumber = SignatureVerifier::parseDecimal(r);
        const auto sNumber = SignatureVerifier::parseDecimal(s);
        return rNumber && sNumber &&
               SignatureVerifier::verifyP256(key_.get(), sha256(message), rNumber->get(),
                                             sNumber->get());
    }
    std::string directory_;
    PublicKey key_;
};

// Adds two decimal strings with OpenSSL big numbers and returns the sum in decimal, used below to
// form r + n and s + n.
std::string addDecimal(const std::string& a, const std::string& b) {
    BIGNUM* x = nullptr;
    BIGNUM* y = nullptr;
    BN_dec2bn(&x, a.c_str());
    BN_dec2bn(&y, b.c_str());
    BigNumber sum(BN_new());
    BN_add(sum.get(), x, y);
    BN_free(x);
    BN_free(y);
    // BN_bn2dec allocates the text, which is copied into the string and then freed with
    // OPENSSL_free.
    char* text = BN_bn2dec(sum.get());
    std::string result(text);
    OPENSSL_free(text);
    return result;
}

TEST_F(FreshKey, OnlyTheSignedMessageWithInRangeNumbersVerifies) {
    const LauncherSigner signer(directory_ + "/private.pem");
    const auto signature = signer.sign("hello");
    // This value plays the part of n in the comment below.
    const std::string order =
        "115792089210356248762697856946269616335273208963095051950244400924655006017825";
    EXPECT_TRUE(verifies("hello", signature.r, signature.s));
    EXPECT_FALSE(verifies("hello!", signature.r, signature.s));
    // Swapping r and s must fail, so the two components are checked in their own roles.
    EXPECT_FALSE(verifies("hello", signature.s, signature.r));
    EXPECT_FALSE(verifies("hello", "0", signature.s));
    EXPECT_FALSE(verifies("hello", signature.r, "0"));
    // r + n and s + n are the same values modulo n, but outside 1..n-1 they never verify.
    EXPECT_FALSE(verifies("hello", addDecimal(signature.r, order), signature.s));
    EXPECT_FALSE(verifies("hello", signature.r, addDecimal(signature.s, order)));
}

TEST(LauncherAuthentication, BuiltInKeyAcceptsOnlyTheDemonstrationKeysSignatures) {
    // The built-in key must accept the demonstration key's signature, while a trailing space, an
    // empty s or a leading minus fail at decimal parsing, and another message fails at
    // verification.
    const PublicKey key = loadPublicKey();
    const LauncherSigner signer(METROVANE_DEMO_PRIVATE_KEY);
    const auto signature = signer.sign("launch");
    EXPECT_TRUE(signatureAccepted(key.get(), {"launch", signature.r, signature.s}));
    EXPECT_FALSE(signatureAccepted(key.get(), {"launch", signature.r + " ", signature.s}));
    EXPECT_FALSE(signatureAccepted(key.get(), {"launch", signature.r, ""}));
    EXPECT_FALSE(signatureAccepted(key.get(), {"launch", "-" + signature.r, signature.s}));
    EXPECT_FALSE(signatureAccepted(key.get(), {"other", signature.r, signature.s}));
}

// Writes the key's public part as PEM into a memory BIO; the data pointer refers to the BIO's own
// buffer, so it is copied into the string before the Bio is released.
std::string publicPem(EVP_PKEY* key) {
    Bio bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_PUBKEY(bio.get(), key);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

TEST(SignatureVerifier, RefusesKeysThatAreNotP256) {
    // Text that is not PEM fails, a P-384 key fails, and a freshly made P-256 key passes, so the
    // refusal rests on the curve rather than on the format.
    EXPECT_FALSE(SignatureVerifier::parsePublicKey("not a key"));
    const PublicKey p384(EVP_EC_gen("P-384"));
    EXPECT_FALSE(SignatureVerifier::parsePublicKey(publicPem(p384.get())));
    const PublicKey p256(EVP_EC_gen("P-256"));
    EXPECT_TRUE(SignatureVerifier::parsePublicKey(publicPem(p256.get())));
}

}  // namespace
}  // namespace metrovane
