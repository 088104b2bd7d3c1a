// libFuzzer target over the line-to-record path: decoding in both input formats, the payload
// walk, and the JSON writing, with a round-trip check that what is written parses back to the
// same payload.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "host/SessionDefaults.hpp"
#include "records/RecordGeneratorFactory.hpp"
#include "tallymark/JsonText.hpp"
#include "tallymark/RecordJsonWriter.hpp"

namespace {

// Aborting makes libFuzzer record the current input as a crash, so each failed check becomes a
// finding.
void require(bool holds) {
    if (!holds) std::abort();
}

// With exceptions off, text that does not parse yields a discarded value, which is not an object,
// so the first check catches it.
void checkRoundTrip(const tallymark::Record& record) {
    const nlohmann::json parsed =
        nlohmann::json::parse(tallymark::RecordJsonWriter::toJson(record), nullptr, false);
    require(parsed.is_object());
    const nlohmann::json& payload = parsed.at("payload");
    // Equal counts mean the written payload has exactly one member per payload entry.
    require(payload.size() == record.Payload.size());
    for (const auto& [key, value] : record.Payload) {
        // Keys and texts are compared after replaceInvalidUtf8, since the parser accepts only
        // valid UTF-8 and raw input bytes may not be.
        const nlohmann::json& written = payload.at(tallymark::json::replaceInvalidUtf8(key));
        if (const auto* text = std::get_if<std::string>(&value)) {
            require(written == tallymark::json::replaceInvalidUtf8(*text));
        } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
            require(written == *number);
        } else {
            require(written == std::get<bool>(value));
        }
    }
    // The json_payload member must be a string whose content is itself a JSON object.
    const nlohmann::json additional =
        nlohmann::json::parse(payload.at("json_payload").get<std::string>(), nullptr, false);
    require(additional.is_object());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so the session and factory are built once and reused for every input.
    static metrovane::RecordGeneratorFactory factory(metrovane::InstantiateAppSession());
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    // Each input is decoded under both schemas.
    for (const char* schema : {metrovane::kEngagementSchema, metrovane::kVoskSchema}) {
        auto generator = factory.GetRecordGenerator(schema);
        require(generator.ok());
        checkRoundTrip(generator.value()->CreateRecord(line));
    }
    return 0;
}
