// A stand-in target application. It blocks SIGUSR1, says "ready", waits for the queued signal,
// connects to 127.0.0.1 on the port the signal carries and plays the steps given as arguments.
// Opening steps, first and before the connection (see `openings`):
//   noconnect          take the signal but never connect
//   intruder:TEXT      a child running as user nobody connects first, sends TEXT and reports
//                      what came back until the agent closed
//   ipv6               connect through a dual-stack IPv6 socket, to ::ffff:127.0.0.1
// Steps on the connection (see `steps`):
//   send:TEXT          send TEXT (escapes \n \r \0 \\ \xHH) in one write
//   expect:TEXT        read exactly that many bytes and compare
//   settle             wait until the agent has read every byte sent so far
//   data:N             send N pattern bytes in writes of 1024
//   datasuffix:N:TEXT  send N pattern bytes followed by TEXT in one write
//   throttle:N:C:MS    send N pattern bytes in writes of C bytes, MS milliseconds apart
//   bulk:N             send N pattern bytes as fast as possible, in writes of 64 KiB
//   prepare:N          build N pattern bytes for the next whole step (outside the stopwatch)
//   whole              send the prepared bytes in one write (the kernel takes them as room allows)
//   mark               start the stopwatch
//   elapsed            report the microseconds since the last mark
//   sleep:MS           pause
//   second:TEXT        open a second connection, send TEXT, report any reply within 1.5 s
//   drain              read until the agent closes; report what came
//   close              close the connection
//   reset              reset the connection (SO_LINGER 0, then close): the agent's next send fails
//   freeze / thaw      stop / continue the agent (the sender of the signal), so what is sent
//                      meanwhile reaches it all at once
// Reports go to standard output as key=value lines.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "TestPattern.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using PramoServiceTests::patternBytes;

std::string decode(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes += text[i];
            continue;
        }
        const char code = text[++i];
        if (code == 'n')
            bytes += '\n';
        else if (code == 'r')
            bytes += '\r';
        else if (code == '0')
            bytes += '\0';
        else if (code == 'x' && i + 2 < text.size() + 1) {
            bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            bytes += code;
    }
    return bytes;
}

std::string escape(const std::string& bytes) {
    std::string text;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (byte == '\\')
            text += "\\\\";
        else if (value < 0x20 || value >= 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", value);
            text += code;
        } else
            text += byte;
    }
    return text;
}

void report(const std::string& key, const std::string& value) {
    std::printf("%s=%s\n", key.c_str(), value.c_str());
    std::fflush(stdout);
}

int connectTo(int port, bool ipv6 = false) {
    const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    int result = -1;
    if (fd >= 0 && ipv6) {
        const int v6only = 0;  // reaches IPv4 addresses as v4-mapped ones
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET6, "::ffff:127.0.0.1", &address.sin6_addr);
        result = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } else if (fd >= 0) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        result = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    if (result != 0) {
        report("connect", "failed");
        std::exit(4);
    }
    return fd;
}

bool sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

// Reads up to `wanted` bytes (0: until end of stream) within timeoutMs.
std::string receive(int fd, std::size_t wanted, int timeoutMs) {
    std::string bytes;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (wanted == 0 || bytes.size() < wanted) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) break;
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[4096];
        const std::size_t room =
            wanted == 0 ? sizeof buffer : std::min(sizeof buffer, wanted - bytes.size());
        const ssize_t count = ::recv(fd, buffer, room, 0);
        if (count <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

std::vector<std::string> split(const std::string& text, char separator, std::size_t parts) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (fields.size() + 1 < parts) {
        const auto at = text.find(separator, start);
        if (at == std::string::npos) break;
        fields.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    fields.push_back(text.substr(start));
    return fields;
}

constexpr uid_t nobody = 65534;

// Another user's process on the device racing the application to the agent's port.
void runIntruder(int port, const std::string& text) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
            report("intruder", "cannot become nobody");
            std::_Exit(1);
        }
        const int fd = connectTo(port);
        sendAll(fd, text);
        std::string reply;
        bool closed = false;
        const auto end = Clock::now() + std::chrono::seconds(3);
        while (!closed && Clock::now() < end) {
            pollfd waiting{fd, POLLIN, 0};
            if (::poll(&waiting, 1, 100) <= 0) continue;
            char buffer[256];
            const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
            if (count <= 0) {
                closed = true;
            } else {
                reply.append(buffer, static_cast<std::size_t>(count));
            }
        }
        report("intruder-reply", escape(reply));
        report("intruder-closed", closed ? "yes" : "no");
        std::_Exit(0);
    }
    ::waitpid(child, nullptr, 0);
}

// An IPv4 endpoint as the kernel's TCP table prints it: the address as the 32-bit word that
// holds it in network order, read as a number of this machine, and the port, both in hex.
// A v4-mapped IPv6 endpoint is printed as its IPv4 address.
std::string tableEndpoint(const sockaddr_storage& endpoint) {
    std::uint32_t word = 0;
    std::uint16_t port = 0;
    if (endpoint.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(endpoint);
        std::memcpy(&word, v6.sin6_addr.s6_addr + 12, sizeof word);
        port = ntohs(v6.sin6_port);
    } else {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(endpoint);
        std::memcpy(&word, &v4.sin_addr, sizeof word);
        port = ntohs(v4.sin_port);
    }
    char text[16];
    std::snprintf(text, sizeof text, "%08X:%04X", word, port);
    return text;
}

// The bytes the agent has not yet read from its end of the connection: the receive queue of
// the socket whose local endpoint is the agent's and whose remote one is ours; empty when the
// table has no such line.
std::optional<unsigned long> agentReceiveQueue(int fd) {
    sockaddr_storage ours{};
    sockaddr_storage agents{};
    socklen_t length = sizeof ours;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&ours), &length);
    length = sizeof agents;
    ::getpeername(fd, reinterpret_cast<sockaddr*>(&agents), &length);
    const std::string wanted = " " + tableEndpoint(agents) + " " + tableEndpoint(ours) + " ";
    std::FILE* table = std::fopen("/proc/net/tcp", "r");
    if (table == nullptr) return std::nullopt;
    std::optional<unsigned long> queue;
    char line[512];
    while (!queue && std::fgets(line, sizeof line, table) != nullptr) {
        // "  sl: local remote st tx_queue:rx_queue ..."
        const char* at = std::strstr(line, wanted.c_str());
        if (at == nullptr) continue;
        const char* colon = std::strchr(at + wanted.size(), ':');
        if (colon != nullptr) queue = std::strtoul(colon + 1, nullptr, 16);
    }
    std::fclose(table);
    return queue;
}

// What the steps share.
struct Conversation {
    int port = 0;
    pid_t agentPid = 0;
    bool ipv6 = false;
    int fd = -1;
    std::size_t patternSent = 0;  // data steps continue one pattern across steps
    std::string prepared;
    Clock::time_point stopwatch = Clock::now();

    void sendPattern(std::size_t count, const std::string& suffix = "") {
        sendAll(fd, patternBytes(count, patternSent) + suffix);
        patternSent += count;
    }
};

// Empty to go on with the next step; otherwise the stand-in ends with that exit status.
using Outcome = std::optional<int>;
constexpr Outcome next = std::nullopt;
using Action = Outcome (*)(Conversation&, const std::string& argument);
struct Verb {
    std::string_view name;
    Action action;
};

// Waits until the agent has read every byte sent so far: first the agent's kernel has them
// all (nothing here is left unacknowledged), then the agent's socket has nothing left to read.
// What is sent next therefore starts a read of its own, however the two are timed.
Outcome settle(Conversation& conversation, const std::string&) {
    const auto end = Clock::now() + std::chrono::seconds(30);
    auto waitFor = [&](auto done) {
        while (!done()) {
            if (Clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    };
    const bool settled =
        waitFor([&] {
            int unacknowledged = 0;
            return ::ioctl(conversation.fd, TIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
        }) &&
        waitFor([&] { return agentReceiveQueue(conversation.fd) == 0UL; });
    if (!settled) {
        report("settle", "timeout");
        return 6;
    }
    return next;
}

const Verb openings[] = {
    {"noconnect",
     [](Conversation&, const std::string&) -> Outcome {
         std::this_thread::sleep_for(std::chrono::seconds(8));
         return 0;
     }},
    {"intruder",
     [](Conversation& conversation, const std::string& text) -> Outcome {
         runIntruder(conversation.port, decode(text));
         return next;
     }},
    {"ipv6",
     [](Conversation& conversation, const std::string&) -> Outcome {
         conversation.ipv6 = true;
         return next;
     }},
};

const Verb steps[] = {
    {"send",
     [](Conversation& conversation, const std::string& text) -> Outcome {
         sendAll(conversation.fd, decode(text));
         return next;
     }},
    {"expect",
     [](Conversation& conversation, const std::string& text) -> Outcome {
         const std::string wanted = decode(text);
         const std::string got = receive(conversation.fd, wanted.size(), 20000);
         if (got != wanted) {
             report("mismatch", "expected " + escape(wanted) + " got " + escape(got));
             return 3;
         }
         report("got", escape(got));
         return next;
     }},
    {"settle", settle},
    {"data",
     [](Conversation& conversation, const std::string& size) -> Outcome {
         const auto total = static_cast<std::size_t>(std::stoull(size));
         for (std::size_t offset = 0; offset < total; offset += 1024) {
             conversation.sendPattern(std::min<std::size_t>(1024, total - offset));
         }
         return next;
     }},
    {"datasuffix",
     [](Conversation& conversation, const std::string& argument) -> Outcome {
         const auto fields = split(argument, ':', 2);
         conversation.sendPattern(std::stoul(fields[0]), decode(fields[1]));
         return next;
     }},
    {"throttle",
     [](Conversation& conversation, const std::string& argument) -> Outcome {
         const auto fields = split(argument, ':', 3);
         const auto total = std::stoul(fields[0]);
         const auto chunk = std::stoul(fields[1]);
         for (std::size_t offset = 0; offset < total; offset += chunk) {
             if (offset > 0)
                 std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(fields[2])));
             conversation.sendPattern(std::min(chunk, total - offset));
         }
         return next;
     }},
    {"bulk",
     [](Conversation& conversation, const std::string& size) -> Outcome {
         // The pattern repeats every 256 bytes, so one block serves every write.
         constexpr std::size_t block = 64 * 1024;
         const std::string bytes = patternBytes(block, conversation.patternSent);
         const auto total = static_cast<std::size_t>(std::stoull(size));
         for (std::size_t offset = 0; offset < total; offset += block) {
             sendAll(conversation.fd, bytes.substr(0, std::min(block, total - offset)));
         }
         conversation.patternSent += total;
         return next;
     }},
    {"prepare",
     [](Conversation& conversation, const std::string& size) -> Outcome {
         conversation.prepared =
             patternBytes(static_cast<std::size_t>(std::stoull(size)), conversation.patternSent);
         return next;
     }},
    {"whole",
     [](Conversation& conversation, const std::string&) -> Outcome {
         sendAll(conversation.fd, conversation.prepared);
         conversation.patternSent += conversation.prepared.size();
         return next;
     }},
    {"mark",
     [](Conversation& conversation, const std::string&) -> Outcome {
         conversation.stopwatch = Clock::now();
         return next;
     }},
    {"elapsed",
     [](Conversation& conversation, const std::string&) -> Outcome {
         const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
             Clock::now() - conversation.stopwatch);
         report("elapsed-us", std::to_string(micros.count()));
         return next;
     }},
    {"sleep",
     [](Conversation&, const std::string& milliseconds) -> Outcome {
         std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(milliseconds)));
         return next;
     }},
    {"second",
     [](Conversation& conversation, const std::string& text) -> Outcome {
         const int other = connectTo(conversation.port);
         sendAll(other, decode(text));
         report("second-reply", escape(receive(other, 0, 1500)));
         ::close(other);
         return next;
     }},
    {"drain",
     [](Conversation& conversation, const std::string&) -> Outcome {
         report("drained", escape(receive(conversation.fd, 0, 30000)));
         return next;
     }},
    {"close",
     [](Conversation& conversation, const std::string&) -> Outcome {
         ::close(conversation.fd);
         conversation.fd = -1;
         return next;
     }},
    {"reset",
     [](Conversation& conversation, const std::string&) -> Outcome {
         const linger abort{1, 0};
         ::setsockopt(conversation.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
         ::close(conversation.fd);
         conversation.fd = -1;
         return next;
     }},
    {"freeze",
     [](Conversation& conversation, const std::string&) -> Outcome {
         ::kill(conversation.agentPid, SIGSTOP);
         return next;
     }},
    {"thaw",
     [](Conversation& conversation, const std::string&) -> Outcome {
         ::kill(conversation.agentPid, SIGCONT);
         return next;
     }},
};

template <std::size_t count>
const Verb* find(const Verb (&table)[count], std::string_view name) {
    for (const Verb& verb : table) {
        if (verb.name == name) return &verb;
    }
    return nullptr;
}

std::string verbOf(const std::string& step) { return step.substr(0, step.find(':')); }
std::string argumentOf(const std::string& step) {
    const auto colon = step.find(':');
    return colon == std::string::npos ? "" : step.substr(colon + 1);
}

}  // namespace

int main(int argc, char** argv) {
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigprocmask(SIG_BLOCK, &usr1, nullptr);
    report("ready", std::to_string(::getpid()));

    const int signalTimeoutSeconds = std::getenv("STANDIN_SIGNAL_TIMEOUT")
                                         ? std::atoi(std::getenv("STANDIN_SIGNAL_TIMEOUT"))
                                         : 30;
    siginfo_t info{};
    const timespec timeout{signalTimeoutSeconds, 0};
    if (sigtimedwait(&usr1, &info, &timeout) != SIGUSR1) {
        report("signal", "none");
        return 0;
    }
    Conversation conversation;
    conversation.port = info.si_value.sival_int;
    conversation.agentPid = info.si_pid;
    report("signal-code", info.si_code == SI_QUEUE ? "queue" : std::to_string(info.si_code));
    report("port", std::to_string(conversation.port));

    int at = 1;
    for (; at < argc; ++at) {
        const Verb* opening = find(openings, verbOf(argv[at]));
        if (opening == nullptr) break;
        if (const Outcome end = opening->action(conversation, argumentOf(argv[at]))) return *end;
    }
    conversation.fd = connectTo(conversation.port, conversation.ipv6);
    for (; at < argc; ++at) {
        const Verb* step = find(steps, verbOf(argv[at]));
        if (step == nullptr) {
            report("bad-step", argv[at]);
            return 5;
        }
        if (const Outcome end = step->action(conversation, argumentOf(argv[at]))) return *end;
    }
    if (conversation.fd >= 0) ::close(conversation.fd);
    report("done", "yes");
    return 0;
}
