#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testkit/ChildProcess.hpp"
#include "testkit/TemporaryFolder.hpp"

// How the tests and the benchmark run PramoService against the stand-in application.
namespace PramoServiceTests {

using testkit::ChildResult;

// A command for a program built for the target: natively as it is, in a cross build behind
// the emulator named in PRAMO_TEST_EMULATOR.
std::vector<std::string> targetCommand(std::vector<std::string> arguments);

// What the stand-ins for the device's application lister and process table print.
struct ProcessListings {
    std::string quilm;  // what "quilm list" prints
    std::string ps;     // what "ps -Aef" prints
};
ProcessListings listingsShowing(int pid);

// A fresh folder holding the stand-in quilm and ps, to be put first on PATH.
class StandInTools {
  public:
    StandInTools() = default;  // empty until show()
    explicit StandInTools(const ProcessListings& listings) { show(listings); }

    void show(const ProcessListings& listings) const;
    std::string folder() const { return folder_.path().string(); }
    // A PATH with the folder first.
    std::string searchPath() const;

  private:
    testkit::TemporaryFolder folder_{"pramo-tools"};
};

// The stand-in application playing `steps`, started and ready for the profiler signal. It is
// owned as a member, so a stand-in that never gets ready is killed with its wrapper.
class StandIn {
  public:
    explicit StandIn(const std::vector<std::string>& steps,
                     const std::map<std::string, std::string>& environment = {});
    pid_t pid() const { return process_.pid(); }
    ChildResult finish() { return process_.finish(); }

  private:
    testkit::ChildProcess process_;
};

// The value of the last "key=value" line of the stand-in's output.
std::optional<std::string> lastReport(const std::string& output, const std::string& key);

// One run of PramoService against the stand-in application playing `steps`.
struct JobRun {
    ChildResult agent;
    ChildResult app;
    int appPid = 0;
    // The last "key=" value the application reported, or "<none>".
    std::string reportValue(const std::string& key) const {
        return lastReport(app.out, key).value_or("<none>");
    }
};

struct JobOptions {
    JobOptions(std::vector<std::string> arguments, std::vector<std::string> appSteps,
               std::map<std::string, std::string> environment = {})
        : agentArguments(std::move(arguments)),
          steps(std::move(appSteps)),
          appEnvironment(std::move(environment)) {}
    std::vector<std::string> agentArguments;  // appended after -P <app pid>
    std::vector<std::string> steps;
    std::map<std::string, std::string> appEnvironment;
};
JobRun runJob(const JobOptions& options);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace PramoServiceTests
