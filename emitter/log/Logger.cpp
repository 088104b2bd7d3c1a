/*
 * Formats log entries into whole lines and writes each line to every output descriptor, reporting
 * failed writes to a separate list of error descriptors. log drops entries below the minimum
 * level, builds the line without holding the lock, then writes under the mutex. CreateLogger opens
 * the extra files and adds each one to the outputs, the error outputs and the owned list, and only
 * the owned descriptors are closed when the logger is destroyed.
 */
#include "log/Logger.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "tallymark/JsonText.hpp"

namespace metrovane {
namespace {

// Only called for levels above Info, so the empty name for Debug and Info never reaches a line.
std::string_view levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Warn:
            return "WARN";
        case LogLevel::Error:
            return "ERROR";
        case LogLevel::Fatal:
            return "FATAL";
        default:
            return "";
    }
}

// Writes all of `data`, resuming after short writes and signals.
bool writeAll(int fd, std::string_view data) {
    // A short write removes the bytes already written and loops for the rest, so one call can take
    // several write(2) calls.
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            // A write interrupted by a signal before writing anything is retried rather than
            // counted as a failure.
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

Logger::Logger(LogLevel minimum, std::vector<int> outputs, std::vector<int> errorOutputs,
               std::vector<int> owned)
    : minimum_(minimum),
      outputs_(std::move(outputs)),
      errorOutputs_(std::move(errorOutputs)),
      ownedDescriptors_(std::move(owned)) {}

// Standard output and standard error are never in the owned list, so they stay open.
Logger::~Logger() {
    for (const int fd : ownedDescriptors_) ::close(fd);
}

std::string Logger::formatLine(LogLevel level, std::string_view message,
                               std::initializer_list<LogField> fields) {
    std::string line;
    // Warn, Error and Fatal get the level and a tab; for example Warn with message "disk low" and
    // one field path=/tmp gives WARN, a tab, disk low, a tab, then the fields as a JSON object and
    // a line feed.
    if (level > LogLevel::Info) {
        line += levelName(level);
        line += '\t';
    }
    line += message;
    if (fields.size() > 0) {
        line += "\t{";
        bool first = true;
        for (const LogField& field : fields) {
            // The separator goes before every field except the first, so one field gives no comma.
            if (!first) line += ", ";
            first = false;
            tallymark::json::appendQuoted(line, field.name);
            line += ": ";
            tallymark::json::appendQuoted(line, field.value);
        }
        line += '}';
    }
    line += '\n';
    return line;
}

void Logger::log(LogLevel level, std::string_view message, std::initializer_list<LogField> fields) {
    // Filtering comes before formatting, so a suppressed entry builds no string.
    if (level < minimum_) return;
    // The line is built outside the lock, which then covers only the writes to the descriptors.
    const std::string line = formatLine(level, message, fields);
    std::lock_guard lock(mutex_);
    writeEverywhere(outputs_, line);
}

void Logger::writeEverywhere(const std::vector<int>& outputs, std::string_view line) {
    for (const int fd : outputs) {
        // errno is read right after writeAll fails, before any other call can change it.
        if (!writeAll(fd, line)) reportInternalError(std::strerror(errno));
    }
}

void Logger::reportInternalError(std::string_view what) {
    const std::string line = "logger write failed: " + std::string(what) + "\n";
    // The result is ignored here, so a failed error report is not reported again.
    for (const int fd : errorOutputs_) writeAll(fd, line);
}

void Logger::debug(std::string_view message, std::initializer_list<LogField> fields) {
    log(LogLevel::Debug, message, fields);
}
void Logger::info(std::string_view message, std::initializer_list<LogField> fields) {
    log(LogLevel::Info, message, fields);
}
void Logger::warn(std::string_view message, std::initializer_list<LogField> fields) {
    log(LogLevel::Warn, message, fields);
}
void Logger::error(std::string_view message, std::initializer_list<LogField> fields) {
    log(LogLevel::Error, message, fields);
}
void Logger::fatal(std::string_view message, std::initializer_list<LogField> fields) {
    log(LogLevel::Fatal, message, fields);
    // The entry has already gone out through write(2), so exiting straight away loses nothing.
    std::exit(1);
}

std::shared_ptr<Logger> CreateLogger(LogLevel level, const std::vector<std::string>& paths) {
    // Standard output is always the first output and standard error always an error output.
    std::vector<int> outputs{STDOUT_FILENO};
    std::vector<int> errorOutputs{STDERR_FILENO};
    std::vector<int> owned;
    for (const std::string& path : paths) {
        // O_APPEND adds entries to the end of an existing file, and O_CLOEXEC keeps the descriptor
        // out of programs started with exec.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::cerr << "cannot open log output " << path << ": " << std::strerror(errno)
                      << std::endl;
            // The process ends before any logger exists, so files opened earlier in the loop are
            // closed only by the process exit.
            std::exit(1);
        }
        outputs.push_back(fd);
        errorOutputs.push_back(fd);
        owned.push_back(fd);
    }
    return std::make_shared<Logger>(level, std::move(outputs), std::move(errorOutputs),
                                    std::move(owned));
}

}  // namespace metrovane
