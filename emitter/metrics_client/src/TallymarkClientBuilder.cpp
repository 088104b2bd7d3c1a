/*
 * Applies the builder options in order and stops at the first one that fails. It then requires an
 * endpoint and a namespace before wiring a memory cache into a new client.
 */
#include "tallymark/TallymarkClientBuilder.hpp"

#include "MemoryCache.hpp"

namespace tallymark {

Result<std::unique_ptr<TallymarkClient>> TallymarkClientBuilder::Build(
    const std::vector<ClientBuilderOption>& options) {
    for (const auto& option : options) {
        if (auto applied = option(*this); !applied) {
            return applied.error();
        }
    }
    if (pondoEndPoint.empty()) {
        return Error("pondo end point is required");
    }
    if (Namespace.empty()) {
        return Error("namespace is required");
    }
    // The cache receives the endpoint, both limits, the namespace and both callbacks; the client
    // keeps the same limit and namespace.
    auto cache = NewMemoryCache(pondoEndPoint, maxNumberOfRecords, maxFlushingDelay, Namespace,
                                errorCallBack, sucessCallback);
    return std::make_unique<TallymarkClient>(maxNumberOfRecords, Namespace, std::move(cache));
}

TallymarkClientBuilder NewClientBuilder() { return TallymarkClientBuilder{}; }

}  // namespace tallymark
