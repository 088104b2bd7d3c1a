#pragma once

#include <string>
#include <string_view>

#include "crypto/OpenSslHandles.hpp"

namespace metrovane::testing {

struct DecimalSignature {
    std::string r;
    std::string s;
};

// Signs messages the way the launcher does: ECDSA P-256 over SHA-256 of the message, with r
// and s written in decimal.
class LauncherSigner {
  public:
    // Reads a PEM private key; throws when the file does not hold one.
    explicit LauncherSigner(const std::string& privateKeyPath);

    DecimalSignature sign(std::string_view message) const;

    // The start-up line {"message":..,"r":..,"s":..} without its line feed.
    std::string startupLine(std::string_view message) const;

    // A fresh P-256 key pair written as PEM files (private key, public key).
    static void makeKeyPair(const std::string& privateKeyPath, const std::string& publicKeyPath);

  private:
    PublicKey key_;  // holds the private half too
};

}  // namespace metrovane::testing
