/*
 * Gates start-up on a signed line from the launcher. Standard-input lines are decoded into one
 * signature payload and checked against the built-in P-256 key until one verifies or the
 * five-second deadline passes. loadPublicKey aborts on a bad built-in key. signatureAccepted turns
 * the payload's decimal r and s into numbers and passes them, with the SHA-256 of the message, to
 * the replaceable verifier. launcherAuthentication lets main reach the whole check through a
 * swappable function.
 */
#include "app/LauncherAuthentication.hpp"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "crypto/SignatureVerifier.hpp"
#include "input/JsonLineDecoder.hpp"
#include "input/LineReader.hpp"
#include "log/Logger.hpp"
#include "settings/BuildSettings.hpp"

namespace metrovane {
namespace {

const std::shared_ptr<Logger> kLog = CreateLogger(LogLevel::Info, {});

constexpr auto kDeadline = std::chrono::seconds(5);
constexpr auto kPauseAfterFailure = std::chrono::milliseconds(500);

}  // namespace

std::function<void()>& launcherAuthentication() {
    static std::function<void()> authenticate = TerminateIfNotAllowed;
    return authenticate;
}

PublicKey loadPublicKey() {
    PublicKey key = SignatureVerifier::parsePublicKey(settings::kLauncherPublicKeyPem);
    if (!key) {
        std::cerr << "the built-in launcher key is not a P-256 public key" << std::endl;
        std::abort();
    }
    return key;
}

bool signatureAccepted(EVP_PKEY* key, const SignaturePayload& payload) {
    // Both r and s must be plain decimal digits; a sign, a space or an empty value refuses the
    // payload without calling the verifier.
    const std::optional<BigNumber> r = SignatureVerifier::parseDecimal(payload.R);
    const std::optional<BigNumber> s = SignatureVerifier::parseDecimal(payload.S);
    if (!r || !s) return false;
    return SignatureVerifier::check()(key, sha256(payload.Message), r->get(), s->get());
}

void TerminateIfNotAllowed() {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    const PublicKey key = loadPublicKey();
    // One payload for every attempt: a key missing from a later line keeps its earlier value.
    SignaturePayload payload;
    kLog->info("Waiting for telemetry service to start ...");
    for (;;) {
        // The deadline is tested only here; a read that is waiting is never interrupted.
        if (std::chrono::steady_clock::now() >= deadline) {
            kLog->fatal(
                "Failed to start telemetry service. Metrics would not be emitted from the "
                "Performance CLI.");
        }
        std::string line;
        if (LineReader::standardInput().next(line) == LineReader::Outcome::Line) {
            JsonLineDecoder::decodeInto(line, payload, SignaturePayload::members());
            if (signatureAccepted(key.get(), payload)) {
                kLog->info("Starting telemetry service!");
                return;
            }
        }
        // A read that gives no line and a refused signature both pause 500 ms, so when reads
        // return at once the 5-second deadline allows about ten attempts.
        std::this_thread::sleep_for(kPauseAfterFailure);
    }
}

}  // namespace metrovane
