#pragma once

#include <cstdint>
#include <string>

namespace tallymark {

// The device and account facts of an application session; members in their JSON order.
struct AppSessionPayload {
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
    bool IsComplete = false;
};

}  // namespace tallymark
