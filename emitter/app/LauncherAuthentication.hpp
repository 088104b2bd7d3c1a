#pragma once

#include <functional>

#include "crypto/OpenSslHandles.hpp"
#include "input/InputFormats.hpp"

namespace metrovane {

// Returns once the launcher has sent a line signed with the built-in key; otherwise, when the
// 5-second deadline has passed before a read, logs the fatal line and exits with status 1.
// Lines after the accepted one stay in the standard-input reader for the main loop.
void TerminateIfNotAllowed();

// How main reaches the authentication; TerminateIfNotAllowed unless replaced.
std::function<void()>& launcherAuthentication();

// The built-in P-256 public key. A key that does not parse is a build fault: the process stops.
PublicKey loadPublicKey();

// Whether `payload` carries a valid signature of its message under `key`.
bool signatureAccepted(EVP_PKEY* key, const SignaturePayload& payload);

}  // namespace metrovane
