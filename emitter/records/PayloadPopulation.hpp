#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "input/MemberTable.hpp"
#include "tallymark/Payload.hpp"

namespace metrovane {

// Longest text a payload entry carries; the "additional" members keep their full text in
// "json_payload".
inline constexpr std::size_t kMaxPayloadTextBytes = 1024;

// The payload key of a member: an underscore between a lower-case letter or digit and the
// capital that follows it, then everything lower-cased ("VscodeSessionID" -> "vscode_session_id").
std::string payloadKeyFor(std::string_view memberName);

// The compact JSON object text of `entries`, members sorted by key.
std::string additionalPropertiesJson(const std::map<std::string, std::string>& entries);

// Stores one text member: empty texts are skipped, texts cut to kMaxPayloadTextBytes, and keys
// holding "additional" also kept whole in `additional`.
void storeText(tallymark::Payload& payload, std::map<std::string, std::string>& additional,
               const std::string& key, const std::string& text);

// Copies every member of a decoded record into `payload` in declaration order, then adds
// "json_payload" with the "additional" members. Returns `payload`.
template <typename Record>
tallymark::Payload& PopulateFieldsToPayloadBuilder(const Record& record,
                                                   tallymark::Payload& payload) {
    std::map<std::string, std::string> additional;
    for (const Member<Record>& member : Record::members()) {
        const std::string key = payloadKeyFor(member.name);
        std::visit(
            [&](auto accessor) {
                const auto& value = record.*accessor;
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
                    storeText(payload, additional, key, value);
                } else {
                    payload.insert_or_assign(key, tallymark::PayloadValue{std::int64_t{value}});
                }
            },
            member.accessor);
    }
    payload.insert_or_assign("json_payload", additionalPropertiesJson(additional));
    return payload;
}

}  // namespace metrovane
