#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace tallymark {

// One value of a record's payload: text, a signed 64-bit integer or a boolean.
using PayloadValue = std::variant<std::string, std::int64_t, bool>;

// A record's metric values. std::map keeps the keys in ascending byte order, which is the
// order the JSON form writes them in.
using Payload = std::map<std::string, PayloadValue>;

// Holds the payload a record generator fills for one record.
struct PayloadBuilder {
    Payload payload;
};

}  // namespace tallymark
