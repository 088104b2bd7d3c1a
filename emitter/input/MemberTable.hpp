#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace metrovane {

// One member of an input format: its name in the design, the JSON key it is read from, and
// where it lives in the decoded record. The kind (text or integer) is the accessor's type.
// One table per format drives both the decoding and the payload walk.
template <typename Record>
struct Member {
    using Accessor = std::variant<std::string Record::*, std::int64_t Record::*>;

    std::string_view name;
    std::string_view inputKey;
    Accessor accessor;
};

template <typename Record>
using MemberTable = std::span<const Member<Record>>;

}  // namespace metrovane
