/*
 * Collects the fields of a record and copies them into a new Record on Build.
 */
#include "tallymark/RecordBuilder.hpp"

#include <utility>

#include "tallymark/Precondition.hpp"
#include "tallymark/UnixClock.hpp"

namespace tallymark {

RecordBuilder& RecordBuilder::WithSequenceNumber(std::int64_t n) {
    requirePrecondition(n >= 0, "sequence number cannot be negative");
    SequenceNumber = n;
    return *this;
}

RecordBuilder& RecordBuilder::WithPayload(tallymark::Payload& payload) {
    Payload = &payload;
    return *this;
}

Record RecordBuilder::Build() {
    // The payload is moved out of the object WithPayload pointed at, so that object is consumed by
    // the build. A missing schema version becomes 0, and a missing creation time becomes the
    // current Unix time in milliseconds.
    requirePrecondition(Payload != nullptr, "payload must be set before building a record");
    Record record;
    record.AppSession = AppSession;
    record.SchemaName = SchemaName;
    record.SchemaVersion = SchemaVersion.value_or(0);
    record.SequenceNumber = SequenceNumber;
    record.CreatedTimestamp = CreatedTimestamp ? *CreatedTimestamp : unixMillisecondsNow();
    record.Payload = std::move(*Payload);
    return record;
}

}  // namespace tallymark
