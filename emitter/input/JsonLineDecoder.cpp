/*
 * Implements the non-template steps of JsonLineDecoder: PreparedJsonLine rewrites the line so each
 * number stands as its index, the result is parsed without exceptions, and each member's value is
 * found by exact key, then by case-folded key, and assigned only when its JSON type fits the
 * member.
 */
#include "input/JsonLineDecoder.hpp"

#include "input/JsonNumber.hpp"
#include "input/PreparedJsonLine.hpp"

namespace metrovane {
namespace {

// Folds ASCII letters only; any other byte, UTF-8 included, must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::optional<JsonLineDecoder::ParsedLine> JsonLineDecoder::parseObject(std::string_view line) {
    PreparedJsonLine prepared = PreparedJsonLine::from(line);
    nlohmann::json parsed =
        nlohmann::json::parse(prepared.text, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) return std::nullopt;
    return ParsedLine{std::move(parsed), std::move(prepared.numbers)};
}

const nlohmann::json* JsonLineDecoder::findValue(const nlohmann::json& object,
                                                 std::string_view key) {
    const auto exact = object.find(key);
    if (exact != object.end()) return &*exact;
    // Scans in the object's key order, which nlohmann::json keeps sorted, so among several
    // letter-case variants the first in that order wins.
    for (const auto& item : object.items()) {
        if (equalsIgnoringCase(item.key(), key)) return &item.value();
    }
    return nullptr;
}

void JsonLineDecoder::assign(const nlohmann::json& value, const ParsedLine& /*line*/,
                             std::string& target) {
    // Any other type, null included, leaves the target unchanged.
    if (value.is_string()) target = value.get_ref<const std::string&>();
}

void JsonLineDecoder::assign(const nlohmann::json& value, const ParsedLine& line,
                             std::int64_t& target) {
    // Every number reached the parser as its index into the line's number texts.
    if (!value.is_number_unsigned()) return;
    const std::optional<std::int64_t> whole =
        JsonNumber::wholeValue(line.numbers.at(value.get<std::size_t>()));
    // A fraction or an out-of-range number, such as 2.5 or 1e19, leaves the target as it was.
    if (whole) target = *whole;
}

}  // namespace metrovane
