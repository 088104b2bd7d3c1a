#pragma once

#include <string>

namespace PramoService::CommandLineOption {

struct CommandResult {
    std::string output;
    int exitStatus = 0;
};

// Runs a shell command line and captures its standard output and exit status.
class Command {
  public:
    static CommandResult execute(const std::string& command);
};

}  // namespace PramoService::CommandLineOption
