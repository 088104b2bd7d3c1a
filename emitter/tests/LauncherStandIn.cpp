// A stand-in for the launcher: writes the signed start-up line to standard output, then copies
// metric lines from a file or from its own standard input.
//
//   launcher_standin --key <private.pem> [--message <text>] [--bad-lines <n>]
//                    [--split] [--delay-ms <n>] [--metrics <file>]
//
// --bad-lines writes that many lines with a wrong signature first; --split sends "message"
// and "r" in one line and "s" in the next; --delay-ms waits before the start-up line.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "LauncherSigner.hpp"
#include "tallymark/JsonText.hpp"

namespace {

struct Options {
    std::string keyPath;
    std::string message = "metrovane launcher stand-in";
    int badLines = 0;
    bool split = false;
    int delayMs = 0;
    std::string metricsPath;
};

int usage() {
    std::cerr << "usage: launcher_standin --key <private.pem> [--message <text>] "
                 "[--bad-lines <n>] [--split] [--delay-ms <n>] [--metrics <file>]\n";
    return 2;
}

bool parseCount(const std::string& text, int& out) {
    std::size_t used = 0;
    try {
        out = std::stoi(text, &used);
    } catch (const std::exception&) {
        return false;
    }
    return used == text.size() && out >= 0;
}

void writeLine(const std::string& line) { std::cout << line << '\n' << std::flush; }

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--key" && hasValue) {
            options.keyPath = argv[++i];
        } else if (arg == "--message" && hasValue) {
            options.message = argv[++i];
        } else if (arg == "--bad-lines" && hasValue) {
            if (!parseCount(argv[++i], options.badLines)) return usage();
        } else if (arg == "--delay-ms" && hasValue) {
            if (!parseCount(argv[++i], options.delayMs)) return usage();
        } else if (arg == "--metrics" && hasValue) {
            options.metricsPath = argv[++i];
        } else if (arg == "--split") {
            options.split = true;
        } else {
            return usage();
        }
    }
    if (options.keyPath.empty()) return usage();

    try {
        const metrovane::testing::LauncherSigner signer(options.keyPath);
        std::this_thread::sleep_for(std::chrono::milliseconds(options.delayMs));
        const auto signature = signer.sign(options.message);
        const std::string message = tallymark::json::quoted(options.message);
        for (int bad = 0; bad < options.badLines; ++bad) {
            writeLine("{\"message\":" + message + ",\"r\":\"" + signature.s + "\",\"s\":\"" +
                      signature.r + "\"}");
        }
        if (options.split) {
            writeLine("{\"message\":" + message + ",\"r\":\"" + signature.r + "\"}");
            writeLine("{\"s\":\"" + signature.s + "\"}");
        } else {
            writeLine(signer.startupLine(options.message));
        }
    } catch (const std::exception& error) {
        std::cerr << "launcher_standin: " << error.what() << '\n';
        return 1;
    }

    std::ifstream file;
    if (!options.metricsPath.empty()) {
        file.open(options.metricsPath);
        if (!file) {
            std::cerr << "launcher_standin: cannot open " << options.metricsPath << '\n';
            return 1;
        }
    }
    std::istream& metrics = options.metricsPath.empty() ? std::cin : file;
    std::string line;
    while (std::getline(metrics, line)) writeLine(line);
    return 0;
}
