/*
 * Runs every ECDSA P-256/SHA-256 vector from a Wycheproof JSON file through SignatureVerifier,
 * passing r and s as decimal text rather than as DER. StrictDer decodes a signature only when it
 * is strict DER, and any encoding it refuses counts as a rejection. The decimal r and s then go
 * through parseDecimal and verifyP256, checked against the group's public key and the SHA-256 of
 * the message. Each outcome must equal the vector's expected result.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "crypto/SignatureVerifier.hpp"

namespace metrovane {
namespace {

// Turns each pair of hex digits into one byte, so "0aff" gives {0x0a, 0xff}.
std::vector<unsigned char> fromHex(const std::string& hex) {
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Strict DER: definite minimal lengths, minimal INTEGERs, nothing left over.
class StrictDer {
  public:
    // Holds a reference, so the vector must outlive this object; pos_ only moves forward as
    // header() and integer() consume bytes.
    explicit StrictDer(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}

    // r and s as decimal text (negative values with a minus sign), or nothing when the
    // encoding is not strict DER of SEQUENCE { INTEGER r, INTEGER s }.
    std::optional<std::pair<std::string, std::string>> signature() {
        std::size_t sequenceLength = 0;
        // The outer SEQUENCE must cover exactly the remaining bytes, so anything after it is
        // refused.
        if (!header(0x30, sequenceLength) || pos_ + sequenceLength != bytes_.size()) return {};
        auto r = integer();
        // s is read only when r parsed, and together they must end exactly at the last byte.
        auto s = r ? integer() : std::nullopt;
        if (!s || pos_ != bytes_.size()) return {};
        return std::make_pair(*r, *s);
    }

  private:
    // Reads a tag and a length at pos_ and accepts only minimal definite lengths: the short form
    // below 0x80, or the long form with one to four length bytes, no leading zero byte and a value
    // of at least 0x80. For example, 81 7F is refused because 7F fits the short form, while 81 80
    // gives 128. The content must also fit in what is left.
    bool header(unsigned char tag, std::size_t& length) {
        if (pos_ + 2 > bytes_.size() || bytes_[pos_] != tag) return false;
        const unsigned char first = bytes_[pos_ + 1];
        pos_ += 2;
        if (first < 0x80) {
            length = first;
        } else {
            const std::size_t count = first & 0x7FU;
            if (count == 0 || count > 4 || pos_ + count > bytes_.size() || bytes_[pos_] == 0) {
                return false;
            }
            length = 0;
            for (std::size_t i = 0; i < count; ++i) length = (length << 8U) | bytes_[pos_++];
            if (length < 0x80) return false;
        }
        return pos_ + length <= bytes_.size();
    }

    std::optional<std::string> integer() {
        std::size_t length = 0;
        // An empty INTEGER is refused, and pos_ moves past the content before the checks run.
        if (!header(0x02, length) || length == 0) return {};
        const unsigned char* content = bytes_.data() + pos_;
        pos_ += length;
        // A leading 0x00 before a byte below 0x80, or a leading 0xFF before a byte of 0x80 or
        // above, is a redundant sign byte and so not minimal.
        if (length > 1 && ((content[0] == 0x00 && content[1] < 0x80) ||
                           (content[0] == 0xFF && content[1] >= 0x80))) {
            return {};
        }
        // Example: content FF 7F inverts to 00 80, and adding one gives 00 81 = 129, so the text
        // is -129; a lone 80 gives -128.
        const bool negative = content[0] >= 0x80;
        std::vector<unsigned char> magnitude(content, content + length);
        if (negative) {  // two's complement: invert and add one
            for (auto& byte : magnitude) byte = static_cast<unsigned char>(~byte);
            for (auto it = magnitude.rbegin(); it != magnitude.rend(); ++it) {
                if (++*it != 0) break;
            }
        }
        // BN_bin2bn reads the magnitude as an unsigned big-endian number, and the sign is put back
        // only in the text.
        BigNumber number(BN_bin2bn(magnitude.data(), static_cast<int>(magnitude.size()), nullptr));
        char* text = BN_bn2dec(number.get());
        std::string decimal = (negative ? "-" : "") + std::string(text);
        OPENSSL_free(text);
        return decimal;
    }

    const std::vector<unsigned char>& bytes_;
    std::size_t pos_ = 0;
};

TEST(Wycheproof, VerifierThroughDecimalRAndSMatchesEveryVector) {
    const std::filesystem::path file =
        std::filesystem::path(METROVANE_WYCHEPROOF_DIR) / "ecdsa_secp256r1_sha256_test.json";
    if (!std::filesystem::exists(file)) {
        // The build saw the test data, so a run that cannot read it must not pass unnoticed.
        const char* required = std::getenv("METROVANE_WYCHEPROOF_REQUIRED");
        if (required != nullptr && std::string_view(required) == "1") {
            FAIL() << "no test vectors at " << file << ", though the build found the folder";
        }
        GTEST_SKIP() << "no test vectors at " << file;
    }
    // nlohmann::json throws on malformed input, which fails the test.
    const nlohmann::json vectors = nlohmann::json::parse(std::ifstream(file));

    int valid = 0;
    int invalid = 0;
    for (const auto& group : vectors.at("testGroups")) {
        // Each group shares one public key, and ASSERT_TRUE ends the test when that key does not
        // parse.
        const PublicKey key =
            SignatureVerifier::parsePublicKey(group.at("publicKeyPem").get<std::string>());
        ASSERT_TRUE(key);
        for (const auto& test : group.at("tests")) {
            const auto message = fromHex(test.at("msg").get<std::string>());
            const auto der = fromHex(test.at("sig").get<std::string>());
            // Any result other than "valid" is expected to be rejected.
            const bool expected = test.at("result") == "valid";
            // Stays false when the DER is not strict or either decimal fails to parse, so those
            // vectors count as rejections.
            bool verified = false;
            if (const auto signature = StrictDer(der).signature()) {
                const auto r = SignatureVerifier::parseDecimal(signature->first);
                const auto s = SignatureVerifier::parseDecimal(signature->second);
                verified =
                    r && s &&
                    SignatureVerifier::verifyP256(
                        key.get(),
                        sha256({reinterpret_cast<const char*>(message.data()), message.size()}),
                        r->get(), s->get());
            }
            EXPECT_EQ(verified, expected) << "tcId " << test.at("tcId");
            (expected ? valid : invalid) += 1;
        }
    }
    // These counts catch a file that parses but yields a different number of vectors, or none of
    // one kind.
    EXPECT_EQ(valid + invalid, 484);
    EXPECT_GT(valid, 0);
    EXPECT_GT(invalid, 0);
}

}  // namespace
}  // namespace metrovane
