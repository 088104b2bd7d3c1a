#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

#include "tallymark/Result.hpp"

namespace tallymark {

// Owns one curl easy handle. It lives as long as its publisher, so the connections it
// opened are kept and reused by later requests.
class CurlEasy {
  public:
    CurlEasy();

    template <typename Value>
    Result<void> set(CURLoption option, Value value) {
        return check(curl_easy_setopt(handle_.get(), option, value), option);
    }

    // Runs the transfer; on failure the message names what went wrong as curl saw it.
    Result<void> perform();
    long responseCode() const;

    bool valid() const { return handle_ != nullptr; }

  private:
    Result<void> check(CURLcode code, CURLoption option) const;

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
