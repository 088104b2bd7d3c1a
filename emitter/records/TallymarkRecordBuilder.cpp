/*
 * Forwards the generators' builder calls to a wrapped tallymark::RecordBuilder. The setters return
 * *this so calls can chain, as CreateRecord does: WithSequenceNumber, then WithPayload, then
 * Build.
 */
#include "records/TallymarkRecordBuilder.hpp"

#include <utility>

namespace metrovane {

TallymarkRecordBuilder::TallymarkRecordBuilder(tallymark::RecordBuilder builder)
    : builder_(std::move(builder)) {}

tallymark::Record TallymarkRecordBuilder::Build() { return builder_.Build(); }

IRecordBuilder& TallymarkRecordBuilder::WithPayload(tallymark::Payload& payload) {
    builder_.WithPayload(payload);
    return *this;
}

IRecordBuilder& TallymarkRecordBuilder::WithSequenceNumber(std::int64_t n) {
    builder_.WithSequenceNumber(n);
    return *this;
}

}  // namespace metrovane
