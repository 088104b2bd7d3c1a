#include "AgentHarness.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace PramoServiceTests {

ScratchFolder::ScratchFolder() {
    std::string pattern = "/tmp/pramo-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

namespace {
void writeScript(const std::string& path, const std::string& output) {
    writeFile(path, "#!/bin/sh\ncat <<'LISTING'\n" + output + "LISTING\n");
    ::chmod(path.c_str(), 0755);
}
}  // namespace

void writeStandInTools(const std::string& folder, const ProcessListings& listings) {
    writeScript(folder + "/quilm", listings.quilm);
    writeScript(folder + "/ps", listings.ps);
}

std::string pathWith(const std::string& folder) {
    const char* path = std::getenv("PATH");
    return folder + ":" + (path != nullptr ? path : "/usr/bin:/bin");
}

ProcessListings listingsShowing(int pid) {
    ProcessListings listings;
    listings.quilm =
        "APP-ID          PID    STATE\ncom.example.app " + std::to_string(pid) + " running\n";
    listings.ps =
        "UID        PID  PPID  C STIME TTY          TIME CMD\nroot         1     0  0 10:00 ?      "
        "  00:00:01 /sbin/init\n";
    return listings;
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string JobRun::reportValue(const std::string& key) const {
    std::istringstream lines(app.out);
    std::string line;
    std::string value;
    bool found = false;
    while (std::getline(lines, line)) {
        if (line.starts_with(key + "=")) {
            value = line.substr(key.size() + 1);
            found = true;
        }
    }
    return found ? value : "<none>";
}

JobRun runJob(const JobOptions& options) {
    std::vector<std::string> appArguments{STANDIN_EXE};
    appArguments.insert(appArguments.end(), options.steps.begin(), options.steps.end());
    ChildProcess app(appArguments, options.appEnvironment);
    if (!app.waitForOutput("ready=", std::chrono::seconds(30))) {
        throw std::runtime_error("the stand-in application did not start");
    }
    JobRun run;
    run.appPid = app.getPid();
    ScratchFolder tools;
    writeStandInTools(tools.getPath(), listingsShowing(run.appPid));
    std::vector<std::string> agentArguments{PRAMOSERVICE_EXE, "-P", std::to_string(run.appPid)};
    agentArguments.insert(agentArguments.end(), options.agentArguments.begin(),
                          options.agentArguments.end());
    ChildProcess agent(agentArguments, {{"PATH", pathWith(tools.getPath())}});
    run.agent = agent.finish();
    run.app = app.finish();
    return run;
}

}  // namespace PramoServiceTests
