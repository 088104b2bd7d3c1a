/*
 * Finds the first line starting with "Uid:", skips the blanks before each of its first two numbers
 * and returns the second. For example, "Uid:\t1000\t2000\t1000\t1000" gives 2000.
 */
#include "utils/ProcessStatus.hpp"

#include <charconv>

namespace PramoService::Utils {

std::optional<unsigned> ProcessStatus::effectiveUid(std::string_view status) {
    constexpr std::string_view key = "Uid:";
    std::size_t start = 0;
    while (start < status.size()) {
        const auto end = std::min(status.find('\n', start), status.size());
        std::string_view line = status.substr(start, end - start);
        start = end + 1;
        if (!line.starts_with(key)) {
            continue;
        }
        line.remove_prefix(key.size());
        unsigned value = 0;
        // The same value is overwritten on each pass, so after two passes it holds the second
        // column.
        for (int column = 0; column < 2; ++column) {
            const auto at = line.find_first_not_of(" \t");
            if (at == std::string_view::npos) {
                // A line with fewer than two numbers gives no result, and later lines are not
                // searched.
                return std::nullopt;
            }
            line.remove_prefix(at);
            const auto result = std::from_chars(line.data(), line.data() + line.size(), value);
            // A number that overflows unsigned, or digits followed by anything but a blank, such
            // as "10x", gives no result.
            if (result.ec != std::errc() || (result.ptr != line.data() + line.size() &&
                                             *result.ptr != ' ' && *result.ptr != '\t')) {
                return std::nullopt;
            }
            line.remove_prefix(static_cast<std::size_t>(result.ptr - line.data()));
        }
        return value;
    }
    return std::nullopt;
}

}  // namespace PramoService::Utils
