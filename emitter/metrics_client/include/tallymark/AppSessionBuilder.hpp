#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tallymark/AppSession.hpp"
#include "tallymark/Result.hpp"

namespace tallymark {

// Collects the session's device facts in public members; Build checks the required ones.
class AppSessionBuilder {
  public:
    std::int64_t SequenceNumber = 0;  // not read by Build: a built session is always number 1
    std::string CustomerID;
    std::string PreferredMarketplaceID;
    std::string CountryOfResidence;
    std::string DeviceFamily;
    std::string DeviceType;
    std::string DeviceSerialNumber;
    std::string DeviceModel;
    std::string AppVersion;
    std::string OSVersion;
    std::string TimeZone;
    std::int64_t StartTimestamp = 0;
    std::int64_t EndTimestamp = 0;
    std::int64_t CreatedTimestamp = 0;  // not read by Build: the build time is used

    // A new shared session, or "DeviceFamily is missing", "DeviceType is missing" or
    // "TimeZone is missing", checked in that order.
    Result<std::shared_ptr<AppSession>> Build() const;

    // The current time in whole seconds since the Unix epoch.
    static std::int64_t CreatedTimestampOrDefault();
};

// A builder whose members are all empty or zero.
AppSessionBuilder NewAppSessionBuilder();

}  // namespace tallymark
