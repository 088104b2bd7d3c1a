#include "cli/Log.hpp"

#include <string_view>

namespace PramoService::Logger {

// C stdio rather than iostreams: in the device's static build the iostreams and the locale
// machinery behind them would double the size of the executable.

Log::Log(bool verbose) : verbose_(verbose) {}

void Log::error(const std::string& message) { writeLine(stderr, message); }

void Log::info(const std::string& message) const {
    if (verbose_) {
        writeLine(stdout, message);
    }
}

void Log::warn(const std::string& message) const {
    if (verbose_) {
        writeLine(stdout, message);
    }
}

void Log::result(const std::string& message) { writeLine(stdout, message); }

void Log::injectPrefixIfNeeded(std::FILE* stream, const std::string& message) {
    if (!std::string_view(message).starts_with(prefix)) {
        std::fputs(prefix, stream);
    }
}

void Log::writeLine(std::FILE* stream, const std::string& message) {
    injectPrefixIfNeeded(stream, message);
    // Written as raw bytes: a heap summary may carry zero bytes and must come out whole.
    std::fwrite(message.data(), 1, message.size(), stream);
    std::fputc('\n', stream);
}

}  // namespace PramoService::Logger
