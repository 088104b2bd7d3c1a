#pragma once

#include <string>
#include <vector>

#include "ByteSink.hpp"
#include "PondoPayload.hpp"
#include "tallymark/Record.hpp"
#include "tallymark/Result.hpp"

namespace tallymark {

// Writes a batch in the ingestion service's envelope:
// {"events":[{"data":{"namespace":..,"app_session":{..},"reading_session":null,
// "records":[{..}]}},...]} followed by one line feed. Every record becomes an event of its
// own that repeats the namespace and the whole session; records without a session are
// skipped. Holds no state.
class PondoSerializer {
  public:
    // Stamps the batch time on each record's (shared) session and on a copy of each record.
    Result<void> SerializeRecordsToPondoRecords(const std::vector<Record>& records,
                                                const std::string& Namespace,
                                                ByteSink& writer) const;

  private:
    // One pass over the envelope, handed to `writer` in pieces.
    static Result<void> writePayload(const PondoPayload& payload, ByteSink& writer);
};

}  // namespace tallymark
