#pragma once

#include <string_view>

namespace metrovane::settings {

// Compiled in from the build's cache variables; each executable links its own set.
extern const std::string_view kProductionEndpoint;
extern const std::string_view kPreproductionEndpoint;
extern const std::string_view kDeveloperAccessCode;
// PEM (SubjectPublicKeyInfo) of the P-256 key the launcher must sign with.
extern const std::string_view kLauncherPublicKeyPem;

}  // namespace metrovane::settings
