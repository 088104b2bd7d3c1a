#pragma once

#include <functional>
#include <vector>

#include "tallymark/Error.hpp"
#include "tallymark/Record.hpp"

namespace tallymark {

// Receives the records of a failed batch (they are gone from the cache) and the error.
using ErrorCallback = std::function<void(std::vector<Record>, const Error&)>;

// Called after a batch was accepted.
using SucessCallback = std::function<void()>;

}  // namespace tallymark
