#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/ITelemetryClient.hpp"
#include "tallymark/TallymarkClientBuilder.hpp"

namespace metrovane {

inline constexpr const char* kMetricsNamespace = "Pellum";
inline constexpr const char* kDeveloperEndpointVariable = "PELLUM_TALLYMARK_DEVELOPER_ENDPOINT";

// Where GetTmkClient gets its builder; NewClientBuilder unless replaced.
std::function<tallymark::TallymarkClientBuilder()>& clientBuilderFactory();

// The endpoint the client posts to: pre-production only when the developer variable holds the
// access code exactly. The variable's value is compared, never logged.
std::string chooseEndpoint();

// The metrics client for the chosen endpoint, posting every record as soon as it is written.
std::unique_ptr<ITelemetryClient> GetTmkClient();

}  // namespace metrovane
