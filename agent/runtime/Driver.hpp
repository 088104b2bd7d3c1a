#pragma once

#include <memory>

#include "cli/InputParser.hpp"

namespace PramoService {

// Shows help or version, or runs one profiling job.
void processCommand(const std::shared_ptr<InputOptions::InputParser>& parser);
// Listens, signals the target and runs the event loop until the job ends the process.
void processProfilerJob(const std::shared_ptr<InputOptions::InputParser>& parser);

}  // namespace PramoService
