#include "PondoSerializer.hpp"

#include "JsonText.hpp"
#include "RecordJsonWriter.hpp"
#include "UnixClock.hpp"

namespace tallymark {
namespace {

// Text is handed to the pipe in pieces of about this size, so a large batch is never held
// twice and a small one goes out in one write.
constexpr std::size_t kWriteThreshold = 64 * 1024;

}  // namespace

Result<void> PondoSerializer::SerializeRecordsToPondoRecords(const std::vector<Record>& records,
                                                             const std::string& Namespace,
                                                             ByteSink& writer) const {
    const std::int64_t sent = unixMillisecondsNow();
    std::string text = "{\"events\":[";
    bool first = true;
    for (const Record& record : records) {
        if (!record.AppSession) {
            continue;
        }
        record.AppSession->SentTimestamp = sent;
        Record stamped = record;
        stamped.SentTimestamp = sent;

        text += first ? "{\"data\":{" : ",{\"data\":{";
        first = false;
        if (!Namespace.empty()) {
            text += "\"namespace\":";
            json::appendQuoted(text, Namespace);
            text += ',';
        }
        text += "\"app_session\":";
        RecordJsonWriter::appendAppSession(text, *record.AppSession);
        text += ",\"reading_session\":null,\"records\":[";
        RecordJsonWriter::appendRecord(text, stamped);
        text += "]}}";
        if (text.size() >= kWriteThreshold) {
            if (auto written = writer.write(text); !written) {
                return written;
            }
            text.clear();
        }
    }
    text += "]}\n";
    return writer.write(text);
}

}  // namespace tallymark
