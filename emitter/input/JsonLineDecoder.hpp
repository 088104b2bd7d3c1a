#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "input/MemberTable.hpp"

namespace metrovane {

// Decodes one JSON line into a record through its member table. Keys that match no member
// are ignored; a member takes the exact key first and otherwise a key that differs only in
// letter case; a wrong-typed or null value leaves the member as it was; a line that is not a
// JSON object sets nothing. An integer member takes a number only when its text is a whole
// number within the signed 64-bit range. Problems are never reported: the caller makes a
// record anyway.
class JsonLineDecoder {
  public:
    template <typename Record>
    static void decodeInto(std::string_view line, Record& record, MemberTable<Record> members) {
        const std::optional<ParsedLine> parsed = parseObject(line);
        if (!parsed) return;
        for (const Member<Record>& member : members) {
            const nlohmann::json* value = findValue(parsed->object, member.inputKey);
            if (value == nullptr) continue;
            std::visit([&](auto accessor) { assign(*value, *parsed, record.*accessor); },
                       member.accessor);
        }
    }

    // A line parsed as a JSON object. Each number in it stands as its index into `numbers`,
    // which holds the number's own text.
    struct ParsedLine {
        nlohmann::json object;
        std::vector<std::string> numbers;
    };

    // The line as a JSON object, or nothing when it is not one (see PreparedJsonLine).
    static std::optional<ParsedLine> parseObject(std::string_view line);

    // The value under `key`, else under the first key equal to it ignoring letter case.
    static const nlohmann::json* findValue(const nlohmann::json& object, std::string_view key);

  private:
    static void assign(const nlohmann::json& value, const ParsedLine& line, std::string& target);
    static void assign(const nlohmann::json& value, const ParsedLine& line, std::int64_t& target);
};

}  // namespace metrovane
