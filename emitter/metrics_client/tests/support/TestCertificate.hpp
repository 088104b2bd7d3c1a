#pragma once

#include <filesystem>

namespace tallymark::testing {

// A self-signed certificate for 127.0.0.1 and localhost, made with the openssl tool in
// `folder`; clients trust it through SSL_CERT_FILE.
class TestCertificate {
  public:
    explicit TestCertificate(const std::filesystem::path& folder);

    const std::filesystem::path& certificateFile() const { return certificate_; }
    const std::filesystem::path& keyFile() const { return key_; }

  private:
    std::filesystem::path certificate_;
    std::filesystem::path key_;
};

}  // namespace tallymark::testing
