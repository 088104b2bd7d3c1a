#pragma once

#include <cstdint>
#include <string>

#include "tallymark/AppSessionPayload.hpp"

namespace tallymark {

// The one session every record of a process belongs to; members in their JSON order.
// CreatedTimestamp is in seconds, SentTimestamp in milliseconds.
struct AppSession {
    std::string SchemaName;
    int SchemaVersion = 0;
    std::int64_t SequenceNumber = 0;
    std::int64_t CreatedTimestamp = 0;
    // Overwritten by the batch serializer with the time of each batch.
    std::int64_t SentTimestamp = 0;
    tallymark::AppSessionPayload Payload;
};

}  // namespace tallymark
