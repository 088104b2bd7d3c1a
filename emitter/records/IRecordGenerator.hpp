#pragma once

#include <string_view>

#include "tallymark/Record.hpp"
#include "tallymark/Result.hpp"

namespace metrovane {

// Turns one input line into one numbered record of its schema; never fails.
class IRecordGenerator {
  public:
    virtual ~IRecordGenerator() = default;
    virtual tallymark::Record CreateRecord(std::string_view line) = 0;
};

// Hands out the generator of a schema, made on first request and kept for the process.
class IRecordGeneratorFactory {
  public:
    virtual ~IRecordGeneratorFactory() = default;
    virtual tallymark::Result<IRecordGenerator*> GetRecordGenerator(const std::string& schema) = 0;
};

}  // namespace metrovane
