/*
 * Renders records and app sessions as compact JSON by appending to a caller's string. MemberWriter
 * opens an object when constructed, puts a comma before every member after the first, and closes
 * the object when destroyed. The public appenders feed it members in a fixed order. Nested payload
 * objects are written into the same string through the reference that key returns, and payload
 * values are quoted, written as true/false or written as digits according to their variant type.
 */
#include "tallymark/RecordJsonWriter.hpp"

#include <array>
#include <charconv>
#include <string_view>
#include <type_traits>
#include <variant>

#include "tallymark/JsonText.hpp"

namespace tallymark {
namespace {

void appendInteger(std::string& out, std::int64_t value) {
    // 24 bytes hold any int64 in decimal (the longest, -9223372036854775808, has 20 characters),
    // so to_chars has room for every value.
    std::array<char, 24> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), result.ptr);
}

void appendKey(std::string& out, std::string_view key) {
    out += '"';
    out += key;  // keys are fixed ASCII names that need no escaping
    out += "\":";
}

// Writes `"key":value` with a leading comma for every member but the first.
class MemberWriter {
  public:
    explicit MemberWriter(std::string& out) : out_(out) { out_ += '{'; }
    // The closing brace is appended when the writer leaves scope, so anything else written to the
    // same string must come after that scope ends.
    ~MemberWriter() { out_ += '}'; }
    MemberWriter(const MemberWriter&) = delete;
    MemberWriter& operator=(const MemberWriter&) = delete;

    // Returns the string positioned right after the colon, so the caller can append the value
    // directly, as appendRecord does with the nested payload object.
    std::string& key(std::string_view name) {
        if (!first_) {
            out_ += ',';
        }
        first_ = false;
        appendKey(out_, name);
        return out_;
    }
    void text(std::string_view name, std::string_view value) {
        json::appendQuoted(key(name), value);
    }
    void textUnlessEmpty(std::string_view name, std::string_view value) {
        if (!value.empty()) {
            text(name, value);
        }
    }
    void integer(std::string_view name, std::int64_t value) { appendInteger(key(name), value); }
    void integerUnlessZero(std::string_view name, std::int64_t value) {
        if (value != 0) {
            integer(name, value);
        }
    }
    // An absent value is written as null rather than left out: a record without a sequence number
    // gives "sequence_number":null.
    void optionalInteger(std::string_view name, const std::optional<std::int64_t>& value) {
        if (value) {
            integer(name, *value);
        } else {
            key(name) += "null";
        }
    }

  private:
    std::string& out_;
    bool first_ = true;
};

void appendPayloadValue(std::string& out, const PayloadValue& value) {
    std::visit(
        [&out](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>) {
                json::appendQuoted(out, v);
            } else if constexpr (std::is_same_v<V, bool>) {
                out += v ? "true" : "false";
            } else {
                appendInteger(out, v);
            }
        },
        value);
}

void appendAppSessionPayload(std::string& out, const AppSessionPayload& payload) {
    MemberWriter members(out);
    members.textUnlessEmpty("customer_id", payload.CustomerID);
    members.textUnlessEmpty("preferred_marketplace_id", payload.PreferredMarketplaceID);
    // Unlike the fields around it, the country is written even when empty, as "".
    members.text("country_of_residence", payload.CountryOfResidence);
    members.textUnlessEmpty("device_family", payload.DeviceFamily);
    members.textUnlessEmpty("device_type", payload.DeviceType);
    members.textUnlessEmpty("device_serial_number", payload.DeviceSerialNumber);
    members.textUnlessEmpty("device_model", payload.DeviceModel);
    members.textUnlessEmpty("app_version", payload.AppVersion);
    members.textUnlessEmpty("os_version", payload.OSVersion);
    members.textUnlessEmpty("time_zone", payload.TimeZone);
    // Zero timestamps are left out, and is_complete appears only when true; a false flag writes
    // nothing.
    members.integerUnlessZero("start_timestamp", payload.StartTimestamp);
    members.integerUnlessZero("end_timestamp", payload.EndTimestamp);
    if (payload.IsComplete) {
        members.key("is_complete") += "true";
    }
}

}  // namespace

void RecordJsonWriter::appendPayload(std::string& out, const Payload& payload) {
    // std::map iterates in ascending byte order of the keys, the order the form requires.
    out += '{';
    bool first = true;
    for (const auto& [name, value] : payload) {
        if (!first) {
            out += ',';
        }
        first = false;
        json::appendQuoted(out, name);
        out += ':';
        appendPayloadValue(out, value);
    }
    out += '}';
}

void RecordJsonWriter::appendRecord(std::string& out, const Record& record) {
    MemberWriter members(out);
    members.text("schema_name", record.SchemaName);
    members.integer("schema_version", record.SchemaVersion);
    members.optionalInteger("sequence_number", record.SequenceNumber);
    members.integer("created_timestamp", record.CreatedTimestamp);
    members.optionalInteger("sent_timestamp", record.SentTimestamp);
    // The payload is the last member, so the brace from the writer's destructor follows the
    // payload's own closing brace.
    appendPayload(members.key("payload"), record.Payload);
}

void RecordJsonWriter::appendAppSession(std::string& out, const AppSession& session) {
    MemberWriter members(out);
    members.text("schema_name", session.SchemaName);
    members.integer("schema_version", session.SchemaVersion);
    members.integer("sequence_number", session.SequenceNumber);
    members.integer("created_timestamp", session.CreatedTimestamp);
    members.integer("sent_timestamp", session.SentTimestamp);
    appendAppSessionPayload(members.key("payload"), session.Payload);
}

// Each toJson starts from an empty string, so the result is exactly one JSON object.
std::string RecordJsonWriter::toJson(const Record& record) {
    std::string out;
    appendRecord(out, record);
    return out;
}

std::string RecordJsonWriter::toJson(const AppSession& session) {
    std::string out;
    appendAppSession(out, session);
    return out;
}

}  // namespace tallymark
