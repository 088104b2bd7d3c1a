#include "AgentHarness.hpp"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace PramoServiceTests {

namespace {

// Bounds the wait for the stand-in's first line; under an emulator a start takes a while.
constexpr std::chrono::seconds standInStart{30};

// The listing goes into a here-document with a quoted delimiter, so the shell expands nothing in
// it. The listing must end in a line feed, or the closing LISTING line would be glued to its last
// line. An empty listing gives a script that prints nothing. Mode 0755 makes the script
// executable, so it can be found through PATH.
void writeScript(const std::string& path, const std::string& output) {
    writeFile(path, "#!/bin/sh\ncat <<'LISTING'\n" + output + "LISTING\n");
    ::chmod(path.c_str(), 0755);
}

}  // namespace

// The variable is split on whitespace, so it may carry the emulator's own options: a value of two
// words becomes two arguments ahead of the program path. When it is unset, the arguments pass
// through unchanged.
std::vector<std::string> targetCommand(std::vector<std::string> arguments) {
    std::vector<std::string> command;
    if (const char* emulator = std::getenv("PRAMO_TEST_EMULATOR")) {
        std::istringstream words(emulator);
        std::string word;
        while (words >> word) command.push_back(word);
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

// The ps table lists only pid 1, so `pid` appears in the quilm listing alone.
ProcessListings listingsShowing(int pid) {
    ProcessListings listings;
    listings.quilm =
        "APP-ID          PID    STATE\ncom.example.app " + std::to_string(pid) + " running\n";
    listings.ps =
        "UID        PID  PPID  C STIME TTY          TIME CMD\nroot         1     0  0 10:00 ?      "
        "  00:00:01 /sbin/init\n";
    return listings;
}

void StandInTools::show(const ProcessListings& listings) const {
    writeScript(folder() + "/quilm", listings.quilm);
    writeScript(folder() + "/ps", listings.ps);
}

// The folder comes first, so its quilm and ps shadow any others. When PATH is unset, /usr/bin:/bin
// follows it, so that the scripts can still find cat.
std::string StandInTools::searchPath() const {
    const char* path = std::getenv("PATH");
    return folder() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
}

StandIn::StandIn(const std::vector<std::string>& steps,
                 const std::map<std::string, std::string>& environment)
    : process_({.arguments = targetCommand([&] {
                    std::vector<std::string> command{STANDIN_EXE};
                    command.insert(command.end(), steps.begin(), steps.end());
                    return command;
                }()),
                .environment = environment}) {
    if (!process_.waitForLine("ready=", standInStart)) {
        throw std::runtime_error("the stand-in application did not start: " +
                                 process_.errorOutput());
    }
}

// Every line is scanned and a later match overwrites an earlier one, so the last wins. The key
// must be followed directly by '=': key port matches "port=9091" but not "portal=1". A matching
// line with nothing after '=' gives an empty string, which differs from nullopt when no line
// matches.
std::optional<std::string> lastReport(const std::string& output, const std::string& key) {
    std::istringstream lines(output);
    std::string line;
    std::optional<std::string> value;
    while (std::getline(lines, line)) {
        if (line.starts_with(key + "=")) value = line.substr(key.size() + 1);
    }
    return value;
}

JobRun runJob(const JobOptions& options) {
    StandIn app(options.steps, options.appEnvironment);
    JobRun run;
    run.appPid = app.pid();
    const StandInTools tools(listingsShowing(run.appPid));
    std::vector<std::string> agentCommand{PRAMOSERVICE_EXE, "-P", std::to_string(run.appPid)};
    agentCommand.insert(agentCommand.end(), options.agentArguments.begin(),
                        options.agentArguments.end());
    testkit::ChildProcess agent(
        {.arguments = targetCommand(agentCommand), .environment = {{"PATH", tools.searchPath()}}});
    run.agent = agent.finish();
    run.app = app.finish();
    return run;
}

// A file that cannot be opened gives an empty string, because nothing is inserted from its buffer.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Any earlier content is truncated, and the bytes are written exactly as given, zero bytes
// included.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace PramoServiceTests
