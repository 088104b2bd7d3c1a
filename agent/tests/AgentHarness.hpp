#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.hpp"

namespace PramoServiceTests {

// A fresh folder per test, removed with everything in it.
class ScratchFolder {
  public:
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();
    const std::string& getPath() const { return path_; }

  private:
    std::string path_;
};

// Stand-ins for the device's application lister and process table, put first on PATH.
struct ProcessListings {
    std::string quilm;  // what "quilm list" prints
    std::string ps;     // what "ps -Aef" prints
};
void writeStandInTools(const std::string& folder, const ProcessListings& listings);
std::string pathWith(const std::string& folder);
ProcessListings listingsShowing(int pid);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// One run of PramoService against the stand-in application playing `steps`.
struct JobRun {
    ChildResult agent;
    ChildResult app;
    int appPid = 0;
    std::string reportValue(const std::string& key) const;  // last "key=" line of the app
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

}  // namespace PramoServiceTests
