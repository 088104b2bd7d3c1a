/*
 * Passes each emitted record and each flush request to the cache recorder given at construction
 * and returns that recorder's result unchanged. The record limit and the namespace are only
 * stored.
 */
#include "tallymark/TallymarkClient.hpp"

#include <utility>

namespace tallymark {

TallymarkClient::TallymarkClient(std::int64_t maxNumberOfRecords_, std::string Namespace_,
                                 std::unique_ptr<CacheRecorder> cacheRecorder_)
    : maxNumberOfRecords(maxNumberOfRecords_),
      Namespace(std::move(Namespace_)),
      cacheRecorder(std::move(cacheRecorder_)) {}

Result<void> TallymarkClient::EmitRecord(Record record) {
    return cacheRecorder->Write(std::move(record));
}

Result<void> TallymarkClient::FlushRecords() { return cacheRecorder->FlushCache(); }

}  // namespace tallymark
