#pragma once

#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace metrovane {

enum class LogLevel { Debug, Info, Warn, Error, Fatal };

// One named value of a log entry. Error values are logged as their message text.
struct LogField {
    std::string_view name;
    std::string_view value;
};

// Plain-text line logger: "LEVEL<TAB>" only above info, the message, and the fields as one
// JSON object. Each line is written with a single write(2) per output under the lock, so
// lines from different threads never interleave.
class Logger {
  public:
    // `owned` lists the descriptors among the outputs that this logger closes.
    Logger(LogLevel minimum, std::vector<int> outputs, std::vector<int> errorOutputs,
           std::vector<int> owned = {});
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void debug(std::string_view message, std::initializer_list<LogField> fields = {});
    void info(std::string_view message, std::initializer_list<LogField> fields = {});
    void warn(std::string_view message, std::initializer_list<LogField> fields = {});
    void error(std::string_view message, std::initializer_list<LogField> fields = {});
    // Writes the entry and ends the process with exit status 1.
    [[noreturn]] void fatal(std::string_view message, std::initializer_list<LogField> fields = {});

    // The exact line an entry produces, line feed included.
    static std::string formatLine(LogLevel level, std::string_view message,
                                  std::initializer_list<LogField> fields);

  private:
    void log(LogLevel level, std::string_view message, std::initializer_list<LogField> fields);
    void writeEverywhere(const std::vector<int>& outputs, std::string_view line);
    void reportInternalError(std::string_view what);

    LogLevel minimum_;
    std::vector<int> outputs_;
    std::vector<int> errorOutputs_;
    std::vector<int> ownedDescriptors_;
    std::mutex mutex_;
};

// Builds a logger writing to standard output and then to each of `paths` (appended to).
// A path that cannot be opened stops the process with that error.
std::shared_ptr<Logger> CreateLogger(LogLevel level, const std::vector<std::string>& paths);

}  // namespace metrovane
