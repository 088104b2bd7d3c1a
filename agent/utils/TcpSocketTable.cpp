#include "utils/TcpSocketTable.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace PramoService::Utils {

namespace {

constexpr std::string_view timeWaitState = "06";

std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (true) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string_view::npos) {
            return fields;
        }
        const auto end = std::min(line.find_first_of(" \t", at), line.size());
        fields.push_back(line.substr(at, end - at));
        at = end;
    }
}

template <typename Number>
bool parseWhole(std::string_view text, Number& value, int base) {
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, base);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

constexpr std::size_t wordDigits = 8;
constexpr std::size_t v4Digits = wordDigits;
constexpr std::size_t v6Digits = 4 * wordDigits;
// ::ffff:0:0/96, the prefix of a v4-mapped IPv6 address.
constexpr std::array<unsigned char, 12> v4MappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

// "0100007F:1F90": the kernel prints an address as the 32-bit words that hold it in network
// order, each read as a number of this machine (so 127.0.0.1 reads 0100007F on a little-endian
// one): one word for IPv4, four for IPv6. The port is a plain number. An IPv6 address names an
// IPv4 endpoint only when it is v4-mapped.
std::optional<TcpSocketTable::Endpoint> parseEndpoint(std::string_view text) {
    const auto colon = text.find(':');
    TcpSocketTable::Endpoint endpoint{};
    if ((colon != v4Digits && colon != v6Digits) ||
        !parseWhole(text.substr(colon + 1), endpoint.port, 16)) {
        return std::nullopt;
    }
    std::array<unsigned char, 16> address{};
    for (std::size_t word = 0; word * wordDigits < colon; ++word) {
        std::uint32_t value = 0;
        if (!parseWhole(text.substr(word * wordDigits, wordDigits), value, 16)) {
            return std::nullopt;
        }
        std::memcpy(address.data() + word * sizeof value, &value, sizeof value);
    }
    const auto v4 = colon == v4Digits ? address.begin() : address.begin() + v4MappedPrefix.size();
    if (colon == v6Digits &&
        !std::equal(v4MappedPrefix.begin(), v4MappedPrefix.end(), address.begin())) {
        return std::nullopt;
    }
    std::copy(v4, v4 + endpoint.address.size(), endpoint.address.begin());
    return endpoint;
}

bool sameEndpoint(const TcpSocketTable::Endpoint& a, const TcpSocketTable::Endpoint& b) {
    return a.address == b.address && a.port == b.port;
}

}  // namespace

// Columns: slot, local address, remote address, state, queues, timer, retransmits, uid, ...
// A socket in TIME_WAIT no longer belongs to anyone (the table shows uid 0 for it).
std::optional<unsigned> TcpSocketTable::findOwner(std::string_view table, const Endpoint& local,
                                                  const Endpoint& remote) {
    std::size_t start = 0;
    while (start < table.size()) {
        const auto end = std::min(table.find('\n', start), table.size());
        const auto fields = fieldsOf(table.substr(start, end - start));
        start = end + 1;
        if (fields.size() < 8 || fields[3] == timeWaitState) {
            continue;
        }
        const auto lineLocal = parseEndpoint(fields[1]);
        const auto lineRemote = parseEndpoint(fields[2]);
        unsigned owner = 0;
        if (lineLocal && lineRemote && sameEndpoint(*lineLocal, local) &&
            sameEndpoint(*lineRemote, remote) && parseWhole(fields[7], owner, 10)) {
            return owner;
        }
    }
    return std::nullopt;
}

}  // namespace PramoService::Utils
