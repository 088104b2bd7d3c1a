/*
 * Wraps one libcurl easy handle and a header list behind calls that report failures as Error
 * values. The constructor runs the process-wide curl initialisation once, makes the handle and
 * points curl's error buffer at a buffer owned by the object; if any step fails the handle stays
 * null and perform reports that. The typed set overloads all pass through one template to
 * curl_easy_setopt.
 */
#include "CurlEasy.hpp"

#include <cstdlib>
#include <mutex>

namespace tallymark {
namespace {

// curl_global_init must run once, before any handle exists.
CURLcode initialiseCurlOnce() {
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    // call_once keeps the first result, so a failed initialisation is returned to every later
    // constructor and never retried.
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return result;
}

}  // namespace

CurlEasy::CurlEasy() : errorBuffer_(std::make_unique<char[]>(CURL_ERROR_SIZE)) {
    if (initialiseCurlOnce() != CURLE_OK) {
        return;
    }
    handle_.reset(curl_easy_init());
    errorBuffer_[0] = '\0';
    if (handle_ &&
        curl_easy_setopt(handle_.get(), CURLOPT_ERRORBUFFER, errorBuffer_.get()) != CURLE_OK) {
        handle_.reset();
    }
}

template <typename Option, typename Value>
Result<void> CurlEasy::setOption(Option option, Value value) {
    const auto id = static_cast<CURLoption>(option);
    const CURLcode code = curl_easy_setopt(handle_.get(), id, value);
    if (code == CURLE_OK) {
        return {};
    }
    return Error("setting curl option " + std::to_string(static_cast<int>(id)) + ": " +
                 curl_easy_strerror(code));
}

Result<void> CurlEasy::set(CurlLongOption option, long value) { return setOption(option, value); }
Result<void> CurlEasy::set(CurlTextOption option, const char* value) {
    return setOption(option, value);
}
Result<void> CurlEasy::set(CurlSizeOption option, curl_off_t value) {
    return setOption(option, value);
}
Result<void> CurlEasy::set(CurlListOption option, curl_slist* value) {
    return setOption(option, value);
}
Result<void> CurlEasy::set(CurlCallbackOption option, curl_write_callback value) {
    return setOption(option, value);
}
Result<void> CurlEasy::set(CurlDataOption option, void* value) { return setOption(option, value); }

Result<void> CurlEasy::perform() {
    if (!handle_) {
        return Error("curl could not be initialised");
    }
    // Cleared before each transfer so a message left from an earlier one is not reported for this
    // failure.
    errorBuffer_[0] = '\0';
    const CURLcode code = curl_easy_perform(handle_.get());
    if (code == CURLE_OK) {
        return {};
    }
    // The error buffer holds the detailed text (host, time, TLS reason) when curl has one.
    return Error(errorBuffer_[0] != '\0' ? errorBuffer_.get() : curl_easy_strerror(code));
}

long CurlEasy::responseCode() const {
    long code = 0;
    // A failed query gives 0 as well, the same value curl reports when no response was received.
    if (curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &code) != CURLE_OK) {
        return 0;
    }
    return code;
}

Result<void> CurlHeaderList::append(const char* header) {
    curl_slist* extended = curl_slist_append(list_.get(), header);
    if (extended == nullptr) {
        return Error("out of memory building the request headers");
    }
    // curl_slist_append returns the same head once the list exists.
    static_cast<void>(list_.release());
    list_.reset(extended);
    return {};
}

}  // namespace tallymark
