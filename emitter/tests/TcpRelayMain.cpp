// tcp_relay <listen port> <target port>: relays 127.0.0.1:<listen port> to
// 127.0.0.1:<target port> until killed. The demonstration uses it to put the ingestion
// stand-in, which takes a port the system picks, behind the port compiled into the test build.
#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <iostream>
#include <string_view>

#include "TcpRelay.hpp"

namespace {

bool parsePort(std::string_view text, unsigned short& port) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    return error == std::errc{} && end == text.data() + text.size() && port != 0;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned short listenPort = 0;
    unsigned short targetPort = 0;
    if (argc != 3 || !parsePort(argv[1], listenPort) || !parsePort(argv[2], targetPort)) {
        std::cerr << "usage: tcp_relay <listen port> <target port>\n";
        return 2;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Blocked before the relay thread starts, so only sigwait below receives them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    try {
        const metrovane::testing::TcpRelay relay(listenPort, targetPort);
        std::cout << "relaying " << listenPort << " -> " << targetPort << std::endl;
        int received = 0;
        sigwait(&stopSignals, &received);
    } catch (const std::exception& error) {
        std::cerr << "tcp_relay: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
