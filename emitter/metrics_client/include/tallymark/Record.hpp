#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tallymark/AppSession.hpp"
#include "tallymark/Payload.hpp"

namespace tallymark {

// One telemetry record; members in their JSON order. The session is shared by every record
// and is not part of the record's own JSON (the batch envelope carries it).
struct Record {
    std::shared_ptr<tallymark::AppSession> AppSession;
    std::string SchemaName;
    int SchemaVersion = 0;
    std::optional<std::int64_t> SequenceNumber;
    std::int64_t CreatedTimestamp = 0;  // milliseconds
    std::optional<std::int64_t> SentTimestamp;
    tallymark::Payload Payload;
};

}  // namespace tallymark
