// A stand-in target application. It blocks SIGUSR1, says "ready", waits for the queued signal,
// connects to 127.0.0.1 on the port the signal carries and plays the steps given as arguments:
//   send:TEXT          send TEXT (escapes \n \r \0 \\ \xHH) in one write
//   expect:TEXT        read exactly that many bytes and compare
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
//   noconnect          (first step only) take the signal but never connect
//   intruder:TEXT      (first step only) before connecting, a child running as user nobody
//                      connects, sends TEXT and reports what came back until the agent closed
// Reports go to standard output as key=value lines.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "TestPattern.hpp"

namespace {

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

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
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
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (wanted == 0 || bytes.size() < wanted) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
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
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!closed && std::chrono::steady_clock::now() < end) {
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
    const int port = info.si_value.sival_int;
    const pid_t agentPid = info.si_pid;
    report("signal-code", info.si_code == SI_QUEUE ? "queue" : std::to_string(info.si_code));
    report("port", std::to_string(port));
    if (argc > 1 && std::string(argv[1]) == "noconnect") {
        std::this_thread::sleep_for(std::chrono::seconds(8));
        return 0;
    }

    int firstStep = 1;
    if (argc > 1 && std::string(argv[1]).starts_with("intruder:")) {
        runIntruder(port, decode(std::string(argv[1]).substr(9)));
        firstStep = 2;
    }
    int fd = connectTo(port);
    std::size_t patternSent = 0;  // data steps continue one pattern across steps
    std::string prepared;
    auto stopwatch = std::chrono::steady_clock::now();
    for (int i = firstStep; i < argc; ++i) {
        const std::string step = argv[i];
        const auto colon = step.find(':');
        const std::string verb = step.substr(0, colon);
        const std::string rest = colon == std::string::npos ? "" : step.substr(colon + 1);
        if (verb == "send") {
            sendAll(fd, decode(rest));
        } else if (verb == "expect") {
            const std::string wanted = decode(rest);
            const std::string got = receive(fd, wanted.size(), 20000);
            if (got != wanted) {
                report("mismatch", "expected " + escape(wanted) + " got " + escape(got));
                return 3;
            }
            report("got", escape(got));
        } else if (verb == "data") {
            const auto total = static_cast<std::size_t>(std::stoull(rest));
            for (std::size_t offset = 0; offset < total; offset += 1024) {
                const auto count = std::min<std::size_t>(1024, total - offset);
                sendAll(fd, PramoServiceTests::patternBytes(count, patternSent));
                patternSent += count;
            }
        } else if (verb == "datasuffix") {
            const auto fields = split(rest, ':', 2);
            const auto count = std::stoul(fields[0]);
            sendAll(fd, PramoServiceTests::patternBytes(count, patternSent) + decode(fields[1]));
            patternSent += count;
        } else if (verb == "throttle") {
            const auto fields = split(rest, ':', 3);
            const auto total = std::stoul(fields[0]);
            const auto chunk = std::stoul(fields[1]);
            for (std::size_t offset = 0; offset < total; offset += chunk) {
                if (offset > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(fields[2])));
                const auto count = std::min(chunk, total - offset);
                sendAll(fd, PramoServiceTests::patternBytes(count, patternSent));
                patternSent += count;
            }
        } else if (verb == "bulk") {
            // The pattern repeats every 256 bytes, so one block serves every write.
            constexpr std::size_t block = 64 * 1024;
            const std::string bytes = PramoServiceTests::patternBytes(block, patternSent);
            const auto total = static_cast<std::size_t>(std::stoull(rest));
            for (std::size_t offset = 0; offset < total; offset += block) {
                sendAll(fd, bytes.substr(0, std::min(block, total - offset)));
            }
            patternSent += total;
        } else if (verb == "prepare") {
            prepared = PramoServiceTests::patternBytes(static_cast<std::size_t>(std::stoull(rest)),
                                                       patternSent);
        } else if (verb == "whole") {
            sendAll(fd, prepared);
            patternSent += prepared.size();
        } else if (verb == "mark") {
            stopwatch = std::chrono::steady_clock::now();
        } else if (verb == "elapsed") {
            const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - stopwatch);
            report("elapsed-us", std::to_string(micros.count()));
        } else if (verb == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(rest)));
        } else if (verb == "second") {
            const int other = connectTo(port);
            sendAll(other, decode(rest));
            report("second-reply", escape(receive(other, 0, 1500)));
            ::close(other);
        } else if (verb == "drain") {
            report("drained", escape(receive(fd, 0, 30000)));
        } else if (verb == "close") {
            ::close(fd);
            fd = -1;
        } else if (verb == "freeze" || verb == "thaw") {
            ::kill(agentPid, verb == "freeze" ? SIGSTOP : SIGCONT);
        } else if (verb == "reset") {
            const linger abort{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            ::close(fd);
            fd = -1;
        } else {
            report("bad-step", step);
            return 5;
        }
    }
    if (fd >= 0) ::close(fd);
    report("done", "yes");
    return 0;
}
