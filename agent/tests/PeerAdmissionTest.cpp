// Who may talk to the agent: the /proc readings and the decision over a real connection.
#include <gtest/gtest.h>
#include <unistd.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <bit>

#include "runtime/PeerAdmission.hpp"
#include "utils/ProcessStatus.hpp"
#include "utils/TcpSocketTable.hpp"

using PramoService::SocketCommunication::PeerAdmission;
using PramoService::Utils::ProcessStatus;
using PramoService::Utils::TcpSocketTable;

namespace {

// First line of an IPv4 table in the form /proc/net/tcp uses; most rows below start with it.
const std::string header =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
    "timeout inode\n";
// The IPv6 table's header, wider because addresses there are 32 hex digits.
const std::string header6 =
    "  sl  local_address                         remote_address                        st "
    "tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

// One table row: local and remote address:port, a two-digit hex state, fixed queue and timer
// columns, then the uid and an inode.
std::string entry(const std::string& local, const std::string& remote, const std::string& state,
                  const std::string& uid) {
    return "   0: " + local + " " + remote + " " + state +
           " 00000000:00000000 00:00000000 00000000  " + uid +
           "        0 4242 1 0000000000000000\n";
}

// An IPv4 address word as the IPv6 table prints it v4-mapped (::ffff:a.b.c.d).
std::string mapped(const std::string& word) { return "0000000000000000FFFF0000" + word; }

// The tables as a little-endian machine prints them: 127.0.0.1 is 0100007F, port 9091 is 2383.
TEST(TcpSocketTable, FindsTheOwnerOfThePeersSide) {
    // Address words are printed as the raw 32-bit value in hex, so the text depends on the
    // machine's byte order.
    if constexpr (std::endian::native != std::endian::little) {
        GTEST_SKIP() << "the texts below are those of a little-endian machine";
    }
    const TcpSocketTable::Endpoint agent{{127, 0, 0, 1}, 9091};
    const TcpSocketTable::Endpoint peer{{127, 0, 0, 1}, 41394};  // A1B2
    const TcpSocketTable::Endpoint otherPeer{{127, 0, 0, 2}, 41394};
    // State 0A is a listening socket and 01 an established one; the agent's side and the peer's
    // side list the same two endpoints in opposite order.
    const std::string listener = entry("0100007F:2383", "00000000:0000", "0A", "0");
    const std::string agentSide = entry("0100007F:2383", "0100007F:A1B2", "01", "0");
    const std::string peerSide = entry("0100007F:A1B2", "0100007F:2383", "01", "1000");
    struct Case {
        const char* what;
        std::string table;
        TcpSocketTable::Endpoint local;
        std::optional<unsigned> owner;
    };
    // findOwner returns the uid of the row whose local end is the given endpoint and whose remote
    // end is the agent. In the first case agentSide has 9091 as its local port and does not match,
    // while peerSide does, giving 1000. TIME_WAIT rows match no one. Short rows, 7-digit words and
    // a non-numeric uid are skipped without ending the search. In the IPv6 table only the exact
    // v4-mapped prefix counts.
    const Case cases[] = {
        {"the peer's entry, not the agent's side of it", header + listener + agentSide + peerSide,
         peer, 1000},
        {"only the agent's side: no entry for the peer", header + listener + agentSide, peer,
         std::nullopt},
        {"closing peer socket still owned",
         header + entry("0100007F:A1B2", "0100007F:2383", "05", "1000"), peer, 1000},
        {"TIME_WAIT belongs to no one", header + entry("0100007F:A1B2", "0100007F:2383", "06", "0"),
         peer, std::nullopt},
        {"address word in the other byte order does not match",
         header + entry("7F000002:A1B2", "0100007F:2383", "01", "7"), otherPeer, std::nullopt},
        {"127.0.0.2 as printed here", header + entry("0200007F:A1B2", "0100007F:2383", "01", "7"),
         otherPeer, 7},
        {"port of another connection", header + entry("0100007F:A1B3", "0100007F:2383", "01", "7"),
         peer, std::nullopt},
        {"malformed lines are skipped",
         header + "   0: 0100007F:A1B2 0100007F:2383 01\n" +
             entry("100007F:A1B2", "0100007F:2383", "01", "5") +
             entry("0100007F:A1B2", "0100007F:2383", "01", "x1") + peerSide,
         peer, 1000},
        {"empty table", "", peer, std::nullopt},
        {"IPv6 table: the peer's dual-stack socket, v4-mapped",
         header6 + entry(mapped("0100007F:A1B2"), mapped("0100007F:2383"), "01", "1000"), peer,
         1000},
        {"IPv6 table: v4-mapped 127.0.0.2",
         header6 + entry(mapped("0200007F:A1B2"), mapped("0100007F:2383"), "01", "7"), otherPeer,
         7},
        {"IPv6 table: ::1 is no IPv4 endpoint",
         header6 + entry("00000000000000000000000001000000:A1B2",
                         "00000000000000000000000001000000:2383", "01", "7"),
         peer, std::nullopt},
        {"IPv6 table: the same last word behind another prefix",
         header6 +
             entry("00000000000000000000FFFF0100007F:A1B2", mapped("0100007F:2383"), "01", "7"),
         peer, std::nullopt},
        {"IPv6 table: TIME_WAIT and a word cut short are skipped",
         header6 + entry(mapped("0100007F:A1B2"), mapped("0100007F:2383"), "06", "0") +
             entry("0000000000000000FFFF0000100007F:A1B2", mapped("0100007F:2383"), "01", "5"),
         peer, std::nullopt},
    };
    for (const auto& c : cases) {
        // The agent endpoint is the same in every case; only the table and the looked-up endpoint
        // vary.
        EXPECT_EQ(TcpSocketTable::findOwner(c.table, c.local, agent), c.owner) << c.what;
    }
}

TEST(ProcessStatus, EffectiveUserIsTheSecondUidColumn) {
    struct Case {
        std::string status;
        std::optional<unsigned> user;
    };
    // The Uid line lists real, effective, saved and filesystem ids, and the second is taken. A
    // missing line, a single id or a non-number in the second place yields nothing. The second
    // case also shows a line with no trailing newline is accepted.
    const Case cases[] = {
        {"Name:\tapp\nUmask:\t0022\nState:\tS "
         "(sleeping)\nUid:\t1000\t0\t1000\t1000\nGid:\t5\t5\t5\t5\n",
         0},
        {"Uid:\t0\t65534\t0\t0", 65534},
        {"Name:\tapp\nGid:\t5\t5\t5\t5\n", std::nullopt},
        {"Uid:\t1000\n", std::nullopt},
        {"Uid:\t1000\tx\t1000\t1000\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProcessStatus::effectiveUid(c.status), c.user) << c.status;
    }
    // pathFor only builds the path from the pid.
    EXPECT_EQ(ProcessStatus::pathFor(42), "/proc/42/status");
}

// A connection from this process to itself: admitted for this process as target, refused
// when the target cannot be read (the lookup fails closed).
TEST(PeerAdmission, SameUserIsAdmittedAndAnUnreadableTargetRefused) {
    asio::io_context context;
    // Port 0 lets the system choose; the client can connect before accept because constructing the
    // acceptor with an endpoint already leaves it listening.
    asio::ip::tcp::acceptor acceptor(context,
                                     asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    asio::ip::tcp::socket client(context);
    client.connect(acceptor.local_endpoint());
    asio::ip::tcp::socket accepted(context);
    acceptor.accept(accepted);

    // Both ends belong to this process, so the peer's user is the target's user and no refusal
    // text is returned.
    EXPECT_EQ(PeerAdmission::refusalFor(accepted, ::getpid()), std::nullopt);

    // The message carries the client's ephemeral port and this process's uid, so it is built at
    // run time.
    const std::string expected = "doAccept - Refused connection from 127.0.0.1:" +
                                 std::to_string(client.local_endpoint().port()) + " of user " +
                                 std::to_string(::getuid()) + "; the target's user is unknown";
    // 0x7FFFFFFF is above the kernel's pid limit, so no status can be read for it and the refusal
    // reports the target's user as unknown.
    EXPECT_EQ(PeerAdmission::refusalFor(accepted, 0x7FFFFFFF), expected);
}

}  // namespace
