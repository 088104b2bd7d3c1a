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
        curl_.set(CurlTextOption::Url, PondoEndpoint.c_str()),
        curl_.set(CurlLongOption::Post, 1L),
        curl_.set(CurlLongOption::HttpVersion, static_cast<long>(CURL_HTTP_VERSION_1_1)),
        curl_.set(CurlListOption::HttpHeader, headers.get()),
        // Read in place from memory. With the chunked header set, curl frames the body as
        // chunks, and a body below 64 KiB leaves in the same write as the headers. A null
        // pointer would make curl read standard input instead.
        curl_.set(CurlTextOption::PostFields, body.empty() ? "" : body.data()),
        curl_.set(CurlSizeOption::PostFieldSize, static_cast<curl_off_t>(body.size())),
        curl_.set(CurlCallbackOption::HeaderFunction, &keepStatusLine),
        curl_.set(CurlDataOption::HeaderData, exchange),
        curl_.set(CurlCallbackOption::WriteFunction, &discardResponseBody),
        curl_.set(CurlLongOption::TimeoutMs, timeLimitMs),
        curl_.set(CurlLongOption::NoSignal, 1L),
        curl_.set(CurlLongOption::SslVerifyPeer, 1L),
        curl_.set(CurlLongOption::SslVerifyHost, 2L),
    };
    for (const auto& step : steps) {
        if (!step) {
            return step;
        }
    }
    // libcurl does not read these itself; common TLS clients do, and tests rely on them.
    if (const char* file = environmentValue("SSL_CERT_FILE")) {
        if (auto set = curl_.set(CurlTextOption::CaInfo, file); !set) {
            return set;
        }
    }
    if (const char* folder = environmentValue("SSL_CERT_DIR")) {
        if (auto set = curl_.set(CurlTextOption::CaPath, folder); !set) {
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
    static_cast<void>(curl_.set(CurlListOption::HttpHeader, nullptr));
    static_cast<void>(curl_.set(CurlTextOption::PostFields, nullptr));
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
