/*
 * Builds the member tables of the three input formats, pairing each struct member with its name
 * and the JSON key it is read from. Each table is a function-local static array filled on first
 * call and returned as a MemberTable, which JsonLineDecoder::decodeInto walks member by member.
 * The order of entries is the order members are looked up and assigned.
 */
#include "input/InputFormats.hpp"

#include <array>

namespace metrovane {

// Tables are in declaration order: the payload walk visits members in this order.
#define METROVANE_MEMBER(Type, name, key) \
    Member<Type> { #name, key, &Type::name }

MemberTable<TarselPerformanceMetricPayloadSchema> TarselPerformanceMetricPayloadSchema::members() {
    using T = TarselPerformanceMetricPayloadSchema;
    // The count must match the entries: adding a struct member means adding an entry and raising
    // it, and a count above the entries leaves default-constructed Member entries at the end of
    // the table.
    static const std::array<Member<T>, 22> table{{
        METROVANE_MEMBER(T, ComponentName, "component_name"),
        METROVANE_MEMBER(T, OperationName, "operation_name"),
        METROVANE_MEMBER(T, ComponentVersion, "component_version"),
        METROVANE_MEMBER(T, SuboperationName, "suboperation_name"),
        METROVANE_MEMBER(T, MetricValue, "metric_value"),
        METROVANE_MEMBER(T, MetricType, "metric_type"),
        METROVANE_MEMBER(T, Value, "value"),
        METROVANE_MEMBER(T, InstanceId, "instance_id"),
        METROVANE_MEMBER(T, SessionId, "session_id"),
        METROVANE_MEMBER(T, MachineId, "machine_id"),
        METROVANE_MEMBER(T, AdditionalPropertiesProfile, "additional_properties_profile"),
        METROVANE_MEMBER(T, AdditionalPropertiesDeviceArchitecture,
                         "additional_properties_device_architecture"),
        METROVANE_MEMBER(T, AdditionalPropertiesDeviceBuildVersion,
                         "additional_properties_device_build_version"),
        METROVANE_MEMBER(T, AdditionalPropertiesDeviceInDeveloperMode,
                         "additional_properties_device_in_developer_mode"),
        METROVANE_MEMBER(T, AdditionalPropertiesErrorStack, "additional_properties_error_stack"),
        METROVANE_MEMBER(T, AdditionalPropertiesAppId, "additional_properties_app_id"),
        METROVANE_MEMBER(T, AdditionalPropertiesAppType, "additional_properties_app_type"),
        METROVANE_MEMBER(T, AdditionalPropertiesReturnValue, "additional_properties_return_value"),
        METROVANE_MEMBER(T, AdditionalPropertiesLaunchType, "additional_properties_launch_type"),
        METROVANE_MEMBER(T, AdditionalPropertiesMachineId, "additional_properties_machine_id"),
        METROVANE_MEMBER(T, AdditionalPropertiesDuration, "additional_properties_duration"),
        METROVANE_MEMBER(T, AdditionalPropertiesDeviceTypeId,
                         "additional_properties_device_type_id"),
    }};
    return table;
}

// Nine entries, one per member of LegacySchemaPayload, with Duration the only integer.
MemberTable<LegacySchemaPayload> LegacySchemaPayload::members() {
    using T = LegacySchemaPayload;
    static const std::array<Member<T>, 9> table{{
        METROVANE_MEMBER(T, VscodeSessionID, "vscode_session_id"),
        METROVANE_MEMBER(T, MetricName, "metric_name"),
        METROVANE_MEMBER(T, ActionTriggered, "action_triggered"),
        METROVANE_MEMBER(T, ActionPayload, "action_payload"),
        METROVANE_MEMBER(T, CommandExecuted, "command_executed"),
        METROVANE_MEMBER(T, Duration, "duration"),
        METROVANE_MEMBER(T, VscodeVersion, "vscode_version"),
        METROVANE_MEMBER(T, TarselSdkVersion, "tarsel_sdk_version"),
        METROVANE_MEMBER(T, TarselStudioVersion, "tarsel_studio_version"),
    }};
    return table;
}

// R and S stay text, so digits of any length survive decoding; a JSON number under "r" or "s"
// fills nothing, as string members take only string values.
MemberTable<SignaturePayload> SignaturePayload::members() {
    using T = SignaturePayload;
    static const std::array<Member<T>, 3> table{{
        METROVANE_MEMBER(T, Message, "message"),
        METROVANE_MEMBER(T, R, "r"),
        METROVANE_MEMBER(T, S, "s"),
    }};
    return table;
}

#undef METROVANE_MEMBER

}  // namespace metrovane
