/*
 * Builds the emitter's metrics client. A builder from the replaceable factory gets the endpoint
 * picked from the developer variable, the metrics namespace and a zero record limit. Its result
 * must pass requirePrecondition before it is wrapped in a TallymarkTelemetryClient.
 */
#include "app/MetricsClientSetup.hpp"

#include "app/TallymarkTelemetryClient.hpp"
#include "host/HostAccess.hpp"
#include "settings/BuildSettings.hpp"
#include "tallymark/Precondition.hpp"

namespace metrovane {

// A function-local static, so a test can install its own builder source before GetTmkClient runs.
std::function<tallymark::TallymarkClientBuilder()>& clientBuilderFactory() {
    static std::function<tallymark::TallymarkClientBuilder()> factory = tallymark::NewClientBuilder;
    return factory;
}

std::string chooseEndpoint() {
    const std::string value = hostAccess().readEnvironment(kDeveloperEndpointVariable);
    return std::string(value == settings::kDeveloperAccessCode ? settings::kPreproductionEndpoint
                                                               : settings::kProductionEndpoint);
}

std::unique_ptr<ITelemetryClient> GetTmkClient() {
    tallymark::TallymarkClientBuilder builder = clientBuilderFactory()();
    builder.pondoEndPoint = chooseEndpoint();
    builder.Namespace = kMetricsNamespace;
    builder.maxNumberOfRecords = 0;
    auto client = builder.Build();
    tallymark::requirePrecondition(client.ok(), "the metrics client did not build");
    return std::make_unique<TallymarkTelemetryClient>(std::move(client).value());
}

}  // namespace metrovane
