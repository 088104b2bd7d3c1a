/*
 * Helpers that copy decoded members into a payload: they derive snake-case keys, store text
 * members under a length cap, and render the kept "additional" texts as a JSON object string.
 */
#include "records/PayloadPopulation.hpp"

#include "tallymark/JsonText.hpp"

namespace metrovane {
namespace {

bool isLowerOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

// Example "metricValue2X": 'V' follows 'c', so it gets an underscore, and 'X' follows '2', so it
// does too. The result is "metric_value2_x". A run of capitals such as "ID" stays unsplit, and
// "ABC" becomes "abc".
std::string payloadKeyFor(std::string_view memberName) {
    std::string key;
    key.reserve(memberName.size() + 8);
    for (std::size_t i = 0; i < memberName.size(); ++i) {
        const char c = memberName[i];
        if (i > 0 && isUpper(c) && isLowerOrDigit(memberName[i - 1])) key += '_';
        key += isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return key;
}

std::string additionalPropertiesJson(const std::map<std::string, std::string>& entries) {
    std::string text = "{";
    for (const auto& [key, value] : entries) {
        // A comma goes before every entry but the first, which is detected by the text holding
        // more than the opening brace. No entries give "{}".
        if (text.size() > 1) text += ',';
        tallymark::json::appendQuoted(text, key);
        text += ':';
        tallymark::json::appendQuoted(text, value);
    }
    text += '}';
    return text;
}

void storeText(tallymark::Payload& payload, std::map<std::string, std::string>& additional,
               const std::string& key, const std::string& text) {
    // Returning early means an empty member gets no payload key and no place in json_payload.
    if (text.empty()) return;
    // The full text is kept here before the cut, so json_payload can hold more than
    // kMaxPayloadTextBytes of it.
    if (key.find("additional") != std::string::npos) additional.insert_or_assign(key, text);
    // The cut counts bytes and may split a multi-byte character; the JSON writer turns the
    // stray bytes into U+FFFD.
    payload.insert_or_assign(key, tallymark::PayloadValue{text.substr(0, kMaxPayloadTextBytes)});
}

}  // namespace metrovane
