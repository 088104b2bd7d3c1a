#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ReadingSession.hpp"
#include "tallymark/AppSession.hpp"
#include "tallymark/Record.hpp"

namespace tallymark {

// The ingestion service's batch envelope, members in their JSON order.
struct PondoData {
    std::string Namespace;                                      // "namespace", left out when empty
    std::shared_ptr<tallymark::AppSession> AppSession;          // "app_session", in full
    std::shared_ptr<tallymark::ReadingSession> ReadingSession;  // "reading_session", always null
    std::vector<Record> Records;                                // "records", exactly one record
};

struct PondoEvent {
    PondoData Data;  // "data"
};

struct PondoPayload {
    std::vector<PondoEvent> Events;  // "events"
};

}  // namespace tallymark
