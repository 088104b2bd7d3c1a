/*
 * Builds the application session shared by every record: a builder from the replaceable factory,
 * filled with fixed account and device fields, the host's cached operating-system version, and
 * timestamps from CreatedTimestampOrDefault, then built with failure treated as a broken
 * precondition.
 */
#include "host/SessionDefaults.hpp"

#include "host/HostFacts.hpp"
#include "tallymark/Precondition.hpp"

namespace metrovane {

std::function<tallymark::AppSessionBuilder()>& appSessionBuilderFactory() {
    // Tests replace this before InstantiateAppSession runs to supply their own builder.
    static std::function<tallymark::AppSessionBuilder()> factory = tallymark::NewAppSessionBuilder;
    return factory;
}

std::shared_ptr<tallymark::AppSession> InstantiateAppSession() {
    tallymark::AppSessionBuilder builder = appSessionBuilderFactory()();
    builder.SequenceNumber = 1;
    builder.PreferredMarketplaceID = "AAAAAAAAAAAAA";
    builder.CustomerID = "vexo1.account.AAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    builder.DeviceFamily = "Tarsel";
    builder.DeviceType = "Tv";
    builder.DeviceModel = "Wrenna";
    builder.DeviceSerialNumber = "n/a";
    builder.AppVersion = "0";
    // Becomes "linux." followed by the PRETTY_NAME value, or just "linux." when os-release gives
    // nothing.
    builder.OSVersion = "linux." + cachedOSVersion();
    builder.TimeZone = "UTC";
    // Each of the three timestamps calls CreatedTimestampOrDefault on its own.
    builder.StartTimestamp = tallymark::AppSessionBuilder::CreatedTimestampOrDefault();
    builder.EndTimestamp = tallymark::AppSessionBuilder::CreatedTimestampOrDefault();
    builder.CreatedTimestamp = tallymark::AppSessionBuilder::CreatedTimestampOrDefault();
    auto session = builder.Build();
    // The three required members are set above, so a failure is a programming error.
    tallymark::requirePrecondition(session.ok(), "the application session did not build");
    return std::move(session).value();
}

}  // namespace metrovane
