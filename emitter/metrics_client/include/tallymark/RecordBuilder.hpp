#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tallymark/AppSession.hpp"
#include "tallymark/Payload.hpp"
#include "tallymark/Record.hpp"

namespace tallymark {

// Makes the records of one schema. The session, schema and timestamp settings are fixed when
// the builder is made; the sequence number and payload are given before each Build.
class RecordBuilder {
  public:
    std::shared_ptr<tallymark::AppSession> AppSession;
    std::optional<std::int64_t> SequenceNumber;
    tallymark::Payload* Payload = nullptr;  // the caller's map, taken over by Build
    std::string SchemaName;
    std::optional<int> SchemaVersion;
    std::optional<std::int64_t> CreatedTimestamp;

    // Aborts with "sequence number cannot be negative" when n < 0.
    RecordBuilder& WithSequenceNumber(std::int64_t n);
    RecordBuilder& WithPayload(tallymark::Payload& payload);

    // The record takes over the payload map (it is moved, not copied); a payload must have
    // been set. Without a set CreatedTimestamp the record gets the current time in ms.
    Record Build();
};

}  // namespace tallymark
