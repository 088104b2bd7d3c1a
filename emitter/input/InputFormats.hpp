/*
 * Declares the three line formats the emitter decodes: performance metrics, engagement metrics and
 * the signed start-up line. Each struct holds only strings and signed 64-bit integers, the two
 * member types the JSON decoder can fill, and names its keys through a static members() table.
 * Members not found on a line keep their defaults.
 */
#pragma once

#include <cstdint>
#include <string>

#include "input/MemberTable.hpp"

namespace metrovane {

// A performance metric line; each member starts empty or 0.
struct TarselPerformanceMetricPayloadSchema {
    std::string ComponentName;
    std::string OperationName;
    std::string ComponentVersion;
    std::string SuboperationName;
    // Stays 0 unless the line gives a whole number within the signed 64-bit range; 5, 5.0 and 5e0
    // all give 5, while 2.5 leaves 0.
    std::int64_t MetricValue = 0;
    std::string MetricType;
    std::int64_t Value = 0;
    std::string InstanceId;
    std::string SessionId;
    std::string MachineId;
    // Members with the AdditionalProperties prefix read keys that begin with
    // additional_properties_.
    std::string AdditionalPropertiesProfile;
    std::string AdditionalPropertiesDeviceArchitecture;
    std::string AdditionalPropertiesDeviceBuildVersion;
    std::string AdditionalPropertiesDeviceInDeveloperMode;
    std::string AdditionalPropertiesErrorStack;
    std::string AdditionalPropertiesAppId;
    std::string AdditionalPropertiesAppType;
    std::string AdditionalPropertiesReturnValue;
    std::string AdditionalPropertiesLaunchType;
    std::string AdditionalPropertiesMachineId;
    // Kept as text, unlike the integer Duration of the engagement format.
    std::string AdditionalPropertiesDuration;
    std::string AdditionalPropertiesDeviceTypeId;

    static MemberTable<TarselPerformanceMetricPayloadSchema> members();
};

// An engagement metric line.
struct LegacySchemaPayload {
    std::string VscodeSessionID;
    std::string MetricName;
    std::string ActionTriggered;
    std::string ActionPayload;
    std::string CommandExecuted;
    // An integer here, so a duration given as a string is ignored and the member stays 0.
    std::int64_t Duration = 0;
    std::string VscodeVersion;
    std::string TarselSdkVersion;
    std::string TarselStudioVersion;

    static MemberTable<LegacySchemaPayload> members();
};

// The launcher's signed start-up line.
struct SignaturePayload {
    // The text as given on the line; the signature in R and S is kept apart from it.
    std::string Message;
    // Decimal digits as text of any length.
    std::string R;
    std::string S;

    static MemberTable<SignaturePayload> members();
};

}  // namespace metrovane
