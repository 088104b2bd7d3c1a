#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

#include "CurlEasy.hpp"
#include "MetricsPublisher.hpp"

namespace tallymark {

// Posts a batch held in memory over HTTPS as a chunked request body, with certificate
// verification always on. One curl handle per publisher, kept for its life, so
// consecutive posts reuse the connection. Trust is the system store, or the file and folder
// named by SSL_CERT_FILE / SSL_CERT_DIR when set.
class PondoPublisher : public MetricsPublisher {
  public:
    static constexpr std::chrono::milliseconds kDefaultTimeLimit = std::chrono::seconds(60);

    // `timeLimit` bounds the whole exchange; tests shorten it.
    explicit PondoPublisher(std::string endpoint,
                            std::chrono::milliseconds timeLimit = kDefaultTimeLimit);

    // Success only for status 200; any other status gives "HTTP request failed: <code> <reason>".
    Result<void> Publish(std::string_view body) override;

  private:
    // `exchange` is what the curl callbacks of this request see.
    Result<void> configure(std::string_view body, void* exchange, const CurlHeaderList& headers);

    std::string PondoEndpoint;
    std::chrono::milliseconds timeLimit_;
    std::mutex mutex_;  // one exchange at a time on the shared handle
    CurlEasy curl_;
};

}  // namespace tallymark
