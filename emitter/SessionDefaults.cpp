/*
 * Builds the two objects the emitter's records depend on. The first is an application session
 * whose device, account and version fields are fixed constants. The second is a metrics client
 * whose endpoint is chosen from an environment variable. Both builders come from the shared
 * builder factories, and each result must pass requirePrecondition before its value is taken, so a
 * failed build stops at that check instead of returning an empty object.
 */
#include "SessionDefaults.hpp"

#include "BuildSettings.hpp"
#include "BuilderFactories.hpp"
#include "HostAccess.hpp"
#include "HostFacts.hpp"
#include "Precondition.hpp"
#include "TallymarkTelemetryClient.hpp"

namespace metrovane {

std::shared_ptr<tallymark::AppSession> InstantiateAppSession() {
    tallymark::AppSessionBuilder builder = builderFactories().newAppSessionBuilder();
    builder.SequenceNumber = 1;
    builder.PreferredMarketplaceID = "AAAAAAAAAAAAA";
    builder.CustomerID = "vexo1.account.AAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    builder.DeviceFamily = "Tarsel";
    builder.DeviceType = "Tv";
    builder.DeviceModel = "Wrenna";
    builder.DeviceSerialNumber = "n/a";
    builder.AppVersion = "0";
    // Only the OS version varies by host: a cached version of 5.15 gives linux.5.15.
    builder.OSVersion = "linux." + cachedOSVersion();
    builder.TimeZone = "UTC";
    builder.StartTimestamp = tallymark::AppSessionBuilder::CreatedTimestampOrDefault();
    builder.EndTimestamp = tallymark::AppSessionBuilder::CreatedTimestampOrDefault();
    builder.CreatedTimestamp = tallymark::AppSessionBuilder::CreatedTimestampOrDefault();
    auto session = builder.Build();
    // The three required members are set above, so a failure is a programming error.
    tallymark::requirePrecondition(session.ok(), "the application session did not build");
    return std::move(session).value();
}

std::string chooseEndpoint() {
    const std::string value = hostAccess().readEnvironment(kDeveloperEndpointVariable);
    // The comparison is exact, so a value that differs from the access code even by a trailing
    // space selects production.
    return std::string(value == settings::kDeveloperAccessCode ? settings::kPreproductionEndpoint
                                                               : settings::kProductionEndpoint);
}

std::unique_ptr<ITelemetryClient> GetTmkClient() {
    tallymark::TallymarkClientBuilder builder = builderFactories().newClientBuilder();
    builder.pondoEndPoint = chooseEndpoint();
    builder.Namespace = kMetricsNamespace;
    builder.maxNumberOfRecords = 0;
    auto client = builder.Build();
    tallymark::requirePrecondition(client.ok(), "the metrics client did not build");
    return std::make_unique<TallymarkTelemetryClient>(std::move(client).value());
}

}  // namespace metrovane
