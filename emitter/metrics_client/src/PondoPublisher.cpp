#include "PondoPublisher.hpp"

#include <cstdlib>
#include <utility>

#include "HttpStatusText.hpp"

namespace tallymark {

namespace {

// What the curl callbacks of one request see.
struct Exchange {
    std::string statusLine;
};

std::size_t keepStatusLine(char* buffer, std::size_t size, std::size_t count, void* context) {
    auto* exchange = static_cast<Exchange*>(context);
    const std::string_view line(buffer, size * count);
    // A new status line starts each response (an interim 1xx one included).
    if (line.substr(0, 5) == "HTTP/") {
        exchange->statusLine = line;
    }
    return size * count;
}

// The response body is not used; it is drained so the connection stays reusable.
std::size_t discardResponseBody(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

const char* environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

Result<CurlHeaderList> requestHeaders() {
    CurlHeaderList headers;
    // The body goes out chunked, with no length announced in advance; the empty "Expect:"
    // stops curl from waiting for a 100-continue answer.
    for (const char* header :
         {"Content-Type: application/json", "Transfer-Encoding: chunked", "Expect:"}) {
        if (auto appended = headers.append(header); !appended) {
            return appended.error();
        }
    }
    return headers;
}

}  // namespace

PondoPublisher::PondoPublisher(std::string endpoint, std::chrono::milliseconds timeLimit)
    : PondoEndpoint(std::move(endpoint)), timeLimit_(timeLimit) {}

Result<void> PondoPublisher::configure(std::string_view body, void* exchange,
                                       const CurlHeaderList& headers) {
    const long timeLimitMs = timeLimit_.count();
    const Result<void> steps[] = {
        curl_.set(CURLOPT_URL, PondoEndpoint.c_str()),
        curl_.set(CURLOPT_POST, 1L),
        curl_.set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)),
        curl_.set(CURLOPT_HTTPHEADER, headers.get()),
        // Read in place from memory. With the chunked header set, curl frames the body as
        // chunks, and a body below 64 KiB leaves in the same write as the headers. A null
        // pointer would make curl read standard input instead.
        curl_.set(CURLOPT_POSTFIELDS, body.empty() ? "" : body.data()),
        curl_.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())),
        curl_.set(CURLOPT_HEADERFUNCTION, &keepStatusLine),
        curl_.set(CURLOPT_HEADERDATA, exchange),
        curl_.set(CURLOPT_WRITEFUNCTION, &discardResponseBody),
        curl_.set(CURLOPT_TIMEOUT_MS, timeLimitMs),
        curl_.set(CURLOPT_NOSIGNAL, 1L),
        curl_.set(CURLOPT_SSL_VERIFYPEER, 1L),
        curl_.set(CURLOPT_SSL_VERIFYHOST, 2L),
    };
    for (const auto& step : steps) {
        if (!step) {
            return step;
        }
    }
    // libcurl does not read these itself; common TLS clients do, and tests rely on them.
    if (const char* file = environmentValue("SSL_CERT_FILE")) {
        if (auto set = curl_.set(CURLOPT_CAINFO, file); !set) {
            return set;
        }
    }
    if (const char* folder = environmentValue("SSL_CERT_DIR")) {
        if (auto set = curl_.set(CURLOPT_CAPATH, folder); !set) {
            return set;
        }
    }
    return {};
}

Result<void> PondoPublisher::Publish(std::string_view body) {
    std::lock_guard lock(mutex_);
    if (!curl_.valid()) {
        return Error("curl could not be initialised");
    }
    auto headers = requestHeaders();
    if (!headers) {
        return headers.error();
    }
    Exchange exchange;
    if (auto configured = configure(body, &exchange, headers.value()); !configured) {
        return configured;
    }
    auto performed = curl_.perform();
    // The header list and the body die with this call; the handle must not point at them.
    static_cast<void>(curl_.set(CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr)));
    static_cast<void>(curl_.set(CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr)));
    if (!performed) {
        return Error("POST " + PondoEndpoint + ": " + performed.error().message());
    }
    const long code = curl_.responseCode();
    if (code != 200) {
        return Error("HTTP request failed: " + httpStatusText(exchange.statusLine, code));
    }
    return {};
}

}  // namespace tallymark
