/*
 * Holds one run's options as plain flags plus a process number. These are filled by parse from
 * argv or set one by one through the setters, which lets callers such as the fuzzer build an
 * option set without a command line.
 */
#pragma once

namespace PramoService::InputOptions {

// The options of one run, filled once by parse and read-only afterwards.
class InputParser {
  public:
    void parse(int argc, char** argv);

    bool shouldStartProfiling() const { return startProfiling_; }
    bool shouldStopProfiling() const { return stopProfiling_; }
    bool shouldGetJavaScriptHeapSummary() const { return getJavaScriptHeapSummary_; }
    int getPID() const { return pid_; }
    bool isVerboseMode() const { return verboseMode_; }
    bool shouldUseDynamicPorting() const { return dynamicPort_; }
    bool isCPUMode() const { return cpuMode_; }
    bool isMemoryMode() const { return memoryMode_; }
    bool getDisplayHelp() const { return displayHelp_; }
    bool getDisplayVersion() const { return displayVersion_; }

    // Setters store the value as given; combinations are checked only by validateParameters.
    void setStartProfiling(bool value) { startProfiling_ = value; }
    void setStopProfiling(bool value) { stopProfiling_ = value; }
    void setGetJavaScriptHeapSummary(bool value) { getJavaScriptHeapSummary_ = value; }
    void setVerboseMode(bool value) { verboseMode_ = value; }
    void setDynamicPort(bool value) { dynamicPort_ = value; }
    void setCPUMode(bool value) { cpuMode_ = value; }
    void setMemoryMode(bool value) { memoryMode_ = value; }
    void setPID(int value) { pid_ = value; }
    void setDisplayHelp(bool value) { displayHelp_ = value; }
    void setDisplayVersion(bool value) { displayVersion_ = value; }

  private:
    bool startProfiling_ = false;
    bool stopProfiling_ = false;
    bool getJavaScriptHeapSummary_ = false;
    bool verboseMode_ = false;
    bool cpuMode_ = false;
    bool memoryMode_ = false;
    bool displayHelp_ = false;
    bool displayVersion_ = false;
    bool dynamicPort_ = false;
    // Zero until a -P value passes parsePid; validation rejects any value at or below zero.
    int pid_ = 0;
};

}  // namespace PramoService::InputOptions
