/*
 * Shared helpers for the model tests. They provide a fixed AppSession matching the hand-written
 * fixtures, readers for fixture files, a string replace used to fill placeholders in fixtures, and
 * a ByteSink that keeps everything written to it.
 */
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "ByteSink.hpp"
#include "tallymark/AppSession.hpp"

namespace tallymark::testing {

// The session the hand-written fixtures describe.
inline std::shared_ptr<AppSession> fixtureSession() {
    auto session = std::make_shared<AppSession>();
    session->SchemaName = "app_session";
    session->SchemaVersion = 0;
    session->SequenceNumber = 1;
    session->CreatedTimestamp = 1700000000;
    AppSessionPayload& payload = session->Payload;
    payload.PreferredMarketplaceID = "AAAA";
    payload.DeviceFamily = "Tarsel";
    payload.DeviceType = "Tv";
    payload.DeviceSerialNumber = "n/a";
    payload.DeviceModel = "Wrenna";
    payload.AppVersion = "0";
    // OSVersion holds <, > and &, so the session fixture also checks that these are escaped.
    payload.OSVersion = "linux.Debian <12> & co";
    payload.TimeZone = "UTC";
    payload.StartTimestamp = 1700000000;
    payload.IsComplete = true;
    return session;
}

inline std::string readFixture(const std::string& name) {
    // Fixture paths are joined onto the METRICS_CLIENT_FIXTURES directory, and binary mode keeps
    // the file's bytes as they are.
    std::ifstream file(std::string(METRICS_CLIENT_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A fixture that holds one JSON value on one line, without its line feed.
inline std::string readFixtureLine(const std::string& name) {
    std::string text = readFixture(name);
    // Only one trailing '\n' is dropped.
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

inline void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // Searching again from after the inserted text keeps a replacement that contains the searched
    // text from being replaced again. For example, replacing "{SENT}" with "17" in "{SENT},{SENT}"
    // gives "17,17".
    for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos)) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
}

// Collects what a serializer writes, counting the writes.
class StringSink : public ByteSink {
  public:
    Result<void> write(std::string_view bytes) override {
        text.append(bytes);
        // The write count lets tests see whether a serializer wrote in one piece or several.
        ++writes;
        return {};
    }
    std::string text;
    int writes = 0;
};

}  // namespace tallymark::testing
