/*
 * Turns the builder's device facts into a new shared session: Build rejects a missing device
 * family, device type or time zone, then fills the session header with fixed schema values and the
 * current time and copies the facts into its payload.
 */
#include "tallymark/AppSessionBuilder.hpp"

#include "tallymark/UnixClock.hpp"

namespace tallymark {

Result<std::shared_ptr<AppSession>> AppSessionBuilder::Build() const {
    if (DeviceFamily.empty()) {
        return Error("DeviceFamily is missing");
    }
    if (DeviceType.empty()) {
        return Error("DeviceType is missing");
    }
    if (TimeZone.empty()) {
        return Error("TimeZone is missing");
    }
    auto session = std::make_shared<AppSession>();
    session->SchemaName = "app_session";
    session->SchemaVersion = 0;
    session->SequenceNumber = 1;
    session->CreatedTimestamp = CreatedTimestampOrDefault();
    session->SentTimestamp = 0;
    AppSessionPayload& payload = session->Payload;
    // The facts are copied, since Build is const, so changing or reusing the builder later leaves
    // a built session as it was.
    payload.CustomerID = CustomerID;
    payload.PreferredMarketplaceID = PreferredMarketplaceID;
    payload.CountryOfResidence = CountryOfResidence;
    payload.DeviceFamily = DeviceFamily;
    payload.DeviceType = DeviceType;
    payload.DeviceSerialNumber = DeviceSerialNumber;
    payload.DeviceModel = DeviceModel;
    payload.AppVersion = AppVersion;
    payload.OSVersion = OSVersion;
    payload.TimeZone = TimeZone;
    payload.StartTimestamp = StartTimestamp;
    payload.EndTimestamp = EndTimestamp;
    // Every built session is marked complete.
    payload.IsComplete = true;
    return session;
}

std::int64_t AppSessionBuilder::CreatedTimestampOrDefault() { return unixSecondsNow(); }

AppSessionBuilder NewAppSessionBuilder() { return AppSessionBuilder{}; }

}  // namespace tallymark
