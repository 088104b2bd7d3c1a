#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "records/IRecordBuilder.hpp"
#include "records/IRecordGenerator.hpp"

namespace metrovane {

// Records of a performance schema from performance metric lines.
class VoskRecordGenerator : public IRecordGenerator {
  public:
    explicit VoskRecordGenerator(std::unique_ptr<IRecordBuilder> recordBuilder);
    tallymark::Record CreateRecord(std::string_view line) override;

  private:
    std::unique_ptr<IRecordBuilder> recordBuilder_;
    std::atomic<std::int64_t> sequenceNumber_{0};
};

}  // namespace metrovane
