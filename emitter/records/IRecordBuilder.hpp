#pragma once

#include <cstdint>

#include "tallymark/Payload.hpp"
#include "tallymark/Record.hpp"

namespace metrovane {

// The record builder as the generators use it.
class IRecordBuilder {
  public:
    virtual ~IRecordBuilder() = default;
    virtual tallymark::Record Build() = 0;
    virtual IRecordBuilder& WithPayload(tallymark::Payload& payload) = 0;
    virtual IRecordBuilder& WithSequenceNumber(std::int64_t n) = 0;
};

}  // namespace metrovane
