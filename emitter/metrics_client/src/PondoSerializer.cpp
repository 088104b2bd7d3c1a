/*
 * Turns a batch of records into the ingestion envelope and streams the JSON text to a byte sink.
 * SerializeRecordsToPondoRecords builds a PondoPayload with one event per record that has a
 * session. writePayload then renders it in a single pass, handing the growing text to the sink
 * each time it reaches 64 KiB.
 */
#include "PondoSerializer.hpp"

#include "tallymark/JsonText.hpp"
#include "tallymark/RecordJsonWriter.hpp"
#include "tallymark/UnixClock.hpp"

namespace tallymark {
namespace {

// Text is handed to the writer in pieces of about this size, so a large batch is never held
// twice and a small one goes out in one write.
constexpr std::size_t kWriteThreshold = 64 * 1024;

}  // namespace

Result<void> PondoSerializer::SerializeRecordsToPondoRecords(const std::vector<Record>& records,
                                                             const std::string& Namespace,
                                                             ByteSink& writer) const {
    // The clock is read once for the whole batch, so every stamped session and record carries the
    // same sent value.
    const std::int64_t sent = unixMillisecondsNow();
    PondoPayload payload;
    payload.Events.reserve(records.size());
    for (const Record& record : records) {
        if (!record.AppSession) {
            continue;
        }
        // The session is reached through its shared pointer, so the stamp lands on the object the
        // caller's records share, even though the records come in by const reference.
        record.AppSession->SentTimestamp = sent;
        Record stamped = record;
        stamped.SentTimestamp = sent;
        PondoEvent event;
        event.Data.Namespace = Namespace;
        event.Data.AppSession = record.AppSession;
        event.Data.Records.push_back(std::move(stamped));
        payload.Events.push_back(std::move(event));
    }
    return writePayload(payload, writer);
}

Result<void> PondoSerializer::writePayload(const PondoPayload& payload, ByteSink& writer) {
    std::string text = "{\"events\":[";
    bool firstEvent = true;
    for (const PondoEvent& event : payload.Events) {
        const PondoData& data = event.Data;
        text += firstEvent ? "{\"data\":{" : ",{\"data\":{";
        firstEvent = false;
        if (!data.Namespace.empty()) {
            text += "\"namespace\":";
            json::appendQuoted(text, data.Namespace);
            text += ',';
        }
        text += "\"app_session\":";
        if (data.AppSession) {
            RecordJsonWriter::appendAppSession(text, *data.AppSession);
        } else {
            text += "null";
        }
        text += ",\"reading_session\":";
        if (data.ReadingSession) {
            text +=
                "{\"sent_timestamp\":" + std::to_string(data.ReadingSession->SentTimestamp) + "}";
        } else {
            text += "null";
        }
        text += ",\"records\":[";
        bool firstRecord = true;
        for (const Record& record : data.Records) {
            if (!firstRecord) {
                text += ',';
            }
            firstRecord = false;
            RecordJsonWriter::appendRecord(text, record);
        }
        text += "]}}";
        // The size is checked only after a whole event, so a piece can pass 64 KiB by up to one
        // event. A sink error ends the pass with nothing more written.
        if (text.size() >= kWriteThreshold) {
            if (auto written = writer.write(text); !written) {
                return written;
            }
            text.clear();
        }
    }
    // With no events, the single write is {"events":[]} followed by a line feed.
    text += "]}\n";
    return writer.write(text);
}

}  // namespace tallymark
