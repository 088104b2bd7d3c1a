#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

#include "tallymark/Result.hpp"

namespace tallymark {

// The options the publisher sets, grouped by the one type of value curl reads for each. The
// set overloads take an option only with a value of its type, so a wrong argument, which curl's
// variadic setter would take as garbage, does not compile.
enum class CurlLongOption {
    Post = CURLOPT_POST,
    HttpVersion = CURLOPT_HTTP_VERSION,
    TimeoutMs = CURLOPT_TIMEOUT_MS,
    NoSignal = CURLOPT_NOSIGNAL,
    SslVerifyPeer = CURLOPT_SSL_VERIFYPEER,
    SslVerifyHost = CURLOPT_SSL_VERIFYHOST,
};
enum class CurlTextOption {
    Url = CURLOPT_URL,
    PostFields = CURLOPT_POSTFIELDS,
    CaInfo = CURLOPT_CAINFO,
    CaPath = CURLOPT_CAPATH,
};
enum class CurlSizeOption { PostFieldSize = CURLOPT_POSTFIELDSIZE_LARGE };
enum class CurlListOption { HttpHeader = CURLOPT_HTTPHEADER };
enum class CurlCallbackOption {
    HeaderFunction = CURLOPT_HEADERFUNCTION,
    WriteFunction = CURLOPT_WRITEFUNCTION,
};
enum class CurlDataOption { HeaderData = CURLOPT_HEADERDATA };

// Owns one curl easy handle. It lives as long as its publisher, so the connections it
// opened are kept and reused by later requests.
class CurlEasy {
  public:
    CurlEasy();

    Result<void> set(CurlLongOption option, long value);
    Result<void> set(CurlTextOption option, const char* value);
    Result<void> set(CurlSizeOption option, curl_off_t value);
    Result<void> set(CurlListOption option, curl_slist* value);
    Result<void> set(CurlCallbackOption option, curl_write_callback value);
    Result<void> set(CurlDataOption option, void* value);

    // Runs the transfer; on failure the message names what went wrong as curl saw it.
    Result<void> perform();
    long responseCode() const;

    bool valid() const { return handle_ != nullptr; }

  private:
    template <typename Option, typename Value>
    Result<void> setOption(Option option, Value value);

    struct Cleanup {
        void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    };
    std::unique_ptr<CURL, Cleanup> handle_;
    std::unique_ptr<char[]> errorBuffer_;
};

// Owns a curl header list.
class CurlHeaderList {
  public:
    Result<void> append(const char* header);
    curl_slist* get() const { return list_.get(); }

  private:
    struct Cleanup {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
    std::unique_ptr<curl_slist, Cleanup> list_;
};

}  // namespace tallymark
