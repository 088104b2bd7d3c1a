#pragma once

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace PramoService::Logger {

// Every line the user sees: errors and results always, information and warnings only when verbose.
class Log {
  public:
    explicit Log(bool verbose);
    bool isVerbose() const { return verbose_; }

    static void error(const std::string& message);
    void info(const std::string& message) const;
    void warn(const std::string& message) const;
    static void result(const std::string& message);
    static void injectPrefixIfNeeded(std::FILE* stream, const std::string& message);

    // printf-style formatting; the length is measured first so no text is ever cut.
    template <typename... Arguments>
    static std::string StringFormat(const std::string& format, Arguments... arguments) {
        const int length = std::snprintf(nullptr, 0, format.c_str(), arguments...);
        if (length < 0) {
            throw std::runtime_error("error during formatting.");
        }
        const auto size = static_cast<std::size_t>(length);
        auto buffer = std::make_unique<char[]>(size + 1);
        std::snprintf(buffer.get(), size + 1, format.c_str(), arguments...);
        return std::string(buffer.get(), size);
    }

    static constexpr const char* prefix = "PramoService: ";

  private:
    static void writeLine(std::FILE* stream, const std::string& message);

    bool verbose_;
};

}  // namespace PramoService::Logger
