#include "cli/Log.hpp"

#include <iostream>
#include <string_view>

namespace PramoService::Logger {

Log::Log(bool verbose) : verbose_(verbose) {}

void Log::error(const std::string& message) { writeLine(std::cerr, message); }

void Log::info(const std::string& message) const {
    if (verbose_) {
        writeLine(std::cout, message);
    }
}

void Log::warn(const std::string& message) const {
    if (verbose_) {
        writeLine(std::cout, message);
    }
}

void Log::result(const std::string& message) { writeLine(std::cout, message); }

void Log::injectPrefixIfNeeded(std::ostream& stream, const std::string& message) {
    if (!std::string_view(message).starts_with(prefix)) {
        stream << prefix;
    }
}

void Log::writeLine(std::ostream& stream, const std::string& message) {
    injectPrefixIfNeeded(stream, message);
    // Written as raw bytes: a heap summary may carry zero bytes and must come out whole.
    stream.write(message.data(), static_cast<std::streamsize>(message.size()));
    stream << '\n';
}

}  // namespace PramoService::Logger
