#pragma once

#include <string>

#include "tallymark/AppSession.hpp"
#include "tallymark/Payload.hpp"
#include "tallymark/Record.hpp"

namespace tallymark {

// Appends the compact JSON form of the model to a string in one pass: members in their
// fixed order, payload keys in ascending byte order, null for absent optionals, and strings
// escaped the way the ingestion service expects (see JsonText.hpp).
class RecordJsonWriter {
  public:
    // The record without its session.
    static void appendRecord(std::string& out, const Record& record);
    static void appendAppSession(std::string& out, const AppSession& session);
    static void appendPayload(std::string& out, const Payload& payload);

    static std::string toJson(const Record& record);
    static std::string toJson(const AppSession& session);
};

}  // namespace tallymark
