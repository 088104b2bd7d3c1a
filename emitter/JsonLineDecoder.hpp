#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "MemberTable.hpp"

namespace metrovane {

// Decodes one JSON line into a record through its member table. Keys that match no member
// are ignored; a member takes the exact key first and otherwise a key that differs only in
// letter case; a wrong-typed or null value leaves the member as it was; a line that is not a
// JSON object sets nothing. Problems are never reported: the caller makes a record anyway.
class JsonLineDecoder {
  public:
    template <typename Record>
    static void decodeInto(std::string_view line, Record& record, MemberTable<Record> members) {
        const std::optional<nlohmann::json> object = parseObject(line);
        if (!object) return;
        for (const Member<Record>& member : members) {
            const nlohmann::json* value = findValue(*object, member.inputKey);
            if (value == nullptr) continue;
            std::visit([&](auto accessor) { assign(*value, record.*accessor); }, member.accessor);
        }
    }

    // The line as a JSON object, or nothing when it is not one. Bytes that are not valid UTF-8
    // and escapes of half a surrogate pair are read as U+FFFD, because the parser refuses
    // such text.
    static std::optional<nlohmann::json> parseObject(std::string_view line);

    // The value under `key`, else under the first key equal to it ignoring letter case.
    static const nlohmann::json* findValue(const nlohmann::json& object, std::string_view key);

  private:
    static void assign(const nlohmann::json& value, std::string& target);
    static void assign(const nlohmann::json& value, std::int64_t& target);
};

}  // namespace metrovane
