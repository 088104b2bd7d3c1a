/*
 * Makes a self-signed P-256 certificate and its key in the given folder by running the openssl
 * command-line tool and waiting for it to exit.
 */
#include "TestCertificate.hpp"

#include <stdexcept>

#include "testkit/ChildProcess.hpp"

namespace tallymark::testing {

TestCertificate::TestCertificate(const std::filesystem::path& folder)
    : certificate_(folder / "cert.pem"), key_(folder / "key.pem") {
    // -nodes writes the key unencrypted, and -days 2 sets a short validity.
    testkit::ChildProcess openssl(
        {.arguments = {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                       "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                       "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
                       "-keyout", key_.string(), "-out", certificate_.string()}});
    // A nonzero exit status throws, with the tool's error output in the message.
    const testkit::ChildResult made = openssl.finish();
    if (made.exitStatus != 0) {
        throw std::runtime_error("could not make a test certificate: " + made.err);
    }
}

}  // namespace tallymark::testing
