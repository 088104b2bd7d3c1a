#pragma once

#include <memory>

#include "cli/InputParser.hpp"

namespace PramoService {

// Decides whether the request makes sense before any socket is opened or signal sent.
bool validateParameters(const std::shared_ptr<InputOptions::InputParser>& parser);

}  // namespace PramoService
