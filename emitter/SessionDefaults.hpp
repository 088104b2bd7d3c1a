#pragma once

#include <memory>
#include <string>

#include "AppSession.hpp"
#include "ITelemetryClient.hpp"

namespace metrovane {

inline constexpr const char* kMetricsNamespace = "Pellum";
inline constexpr const char* kDeveloperEndpointVariable = "PELLUM_TALLYMARK_DEVELOPER_ENDPOINT";

// The one session every record of the process shares, with its fixed device fields.
std::shared_ptr<tallymark::AppSession> InstantiateAppSession();

// The endpoint the client posts to: pre-production only when the developer variable holds the
// access code exactly. The variable's value is compared, never logged.
std::string chooseEndpoint();

// The metrics client for the chosen endpoint, posting every record as soon as it is written.
std::unique_ptr<ITelemetryClient> GetTmkClient();

}  // namespace metrovane
