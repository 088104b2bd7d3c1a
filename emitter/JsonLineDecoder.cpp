#include "JsonLineDecoder.hpp"

#include <cmath>

#include "JsonText.hpp"

namespace metrovane {
namespace {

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

std::optional<nlohmann::json> JsonLineDecoder::parseObject(std::string_view line) {
    const std::string text = tallymark::json::replaceInvalidUtf8(line);
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) return std::nullopt;
    return parsed;
}

const nlohmann::json* JsonLineDecoder::findValue(const nlohmann::json& object,
                                                 std::string_view key) {
    const auto exact = object.find(key);
    if (exact != object.end()) return &*exact;
    for (const auto& item : object.items()) {
        if (equalsIgnoringCase(item.key(), key)) return &item.value();
    }
    return nullptr;
}

void JsonLineDecoder::assign(const nlohmann::json& value, std::string& target) {
    if (value.is_string()) target = value.get_ref<const std::string&>();
}

void JsonLineDecoder::assign(const nlohmann::json& value, std::int64_t& target) {
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        target = value.get<std::int64_t>();
    } else if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(INT64_MAX))
            target = static_cast<std::int64_t>(number);
    } else if (value.is_number_float()) {
        // A whole number written with a fraction or exponent (5.0, 1e3) is still a whole number.
        const double number = value.get<double>();
        constexpr double kTwoTo63 = 9223372036854775808.0;
        if (std::trunc(number) == number && number >= -kTwoTo63 && number < kTwoTo63) {
            target = static_cast<std::int64_t>(number);
        }
    }
}

}  // namespace metrovane
