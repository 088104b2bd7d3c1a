/*
 * Runs a command line through popen and reads its whole standard output into a string, one buffer
 * at a time. It then reports the shell's exit status, and PipeCloser closes the pipe if reading
 * throws.
 */
#include "utils/Command.hpp"

#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace PramoService::CommandLineOption {

namespace {

constexpr std::size_t readBufferSize = 1048576;

struct PipeCloser {
    void operator()(FILE* pipe) const { pclose(pipe); }
};
using Pipe = std::unique_ptr<FILE, PipeCloser>;

}  // namespace

CommandResult Command::execute(const std::string& command) {
    Pipe pipe(popen(command.c_str(), "r"));
    if (!pipe) {
        throw std::runtime_error("popen() failed!");
    }
    CommandResult result;
    std::vector<char> buffer(readBufferSize, '\0');
    std::size_t count = 0;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) {
        result.output.append(buffer.data(), count);
    }
    // The pointer is released before pclose, so the deleter does not close the pipe a second time.
    // A failed pclose is reported as 255.
    const int status = pclose(pipe.release());
    result.exitStatus = status == -1 ? 255 : WEXITSTATUS(status);
    return result;
}

}  // namespace PramoService::CommandLineOption
