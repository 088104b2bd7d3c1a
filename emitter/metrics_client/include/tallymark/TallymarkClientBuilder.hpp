#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tallymark/CacheCallbacks.hpp"
#include "tallymark/Result.hpp"
#include "tallymark/TallymarkClient.hpp"

namespace tallymark {

class TallymarkClientBuilder;

// May change the builder; an error ends the build.
using ClientBuilderOption = std::function<Result<void>(TallymarkClientBuilder&)>;

// The client's settings, set directly or through options, checked by Build.
class TallymarkClientBuilder {
  public:
    std::string pondoEndPoint;
    std::string Namespace;
    std::int64_t maxNumberOfRecords = 20;
    // Handed to the cache, which does not use it: there is no time-based flush.
    std::int64_t maxFlushingDelay = 10;
    ErrorCallback errorCallBack;
    SucessCallback sucessCallback;

    // Applies the options in order, then requires an endpoint ("pondo end point is
    // required") and a namespace ("namespace is required").
    Result<std::unique_ptr<TallymarkClient>> Build(
        const std::vector<ClientBuilderOption>& options = {});
};

// A builder with the default settings.
TallymarkClientBuilder NewClientBuilder();

}  // namespace tallymark
