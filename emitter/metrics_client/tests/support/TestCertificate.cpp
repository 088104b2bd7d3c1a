#include "TestCertificate.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace tallymark::testing {

TestCertificate::TestCertificate(const std::filesystem::path& folder)
    : certificate_(folder / "cert.pem"), key_(folder / "key.pem") {
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
        " -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost"
        " -keyout '" +
        key_.string() + "' -out '" + certificate_.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("could not make a test certificate: " + command);
    }
}

}  // namespace tallymark::testing
