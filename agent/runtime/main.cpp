#include <exception>
#include <memory>

#include "cli/InputParser.hpp"
#include "cli/Log.hpp"
#include "cli/Validation.hpp"
#include "runtime/Driver.hpp"

namespace {
// A refused request exits with 1; a job ended by an error that nothing handled exits with 2.
constexpr int refusedStatus = 1;
constexpr int failedStatus = 2;
}  // namespace

int main(int argc, char** argv) {
    try {
        auto parser = std::make_shared<PramoService::InputOptions::InputParser>();
        parser->parse(argc, argv);
        if (!PramoService::validateParameters(parser)) {
            return refusedStatus;
        }
        PramoService::processCommand(parser);
        return 0;
    } catch (const std::exception& error) {
        PramoService::Logger::Log::error(error.what());
        return failedStatus;
    }
}
