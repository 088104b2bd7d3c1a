/*
 * Adapts the metrics client to the emitter's client interface by owning it and forwarding each
 * record, moved, with its result unchanged.
 */
#include "app/TallymarkTelemetryClient.hpp"

#include <utility>

namespace metrovane {

TallymarkTelemetryClient::TallymarkTelemetryClient(
    std::unique_ptr<tallymark::TallymarkClient> client)
    : client_(std::move(client)) {}

tallymark::Result<void> TallymarkTelemetryClient::EmitRecord(tallymark::Record record) {
    return client_->EmitRecord(std::move(record));
}

}  // namespace metrovane
