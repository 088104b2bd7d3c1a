#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "TestCertificate.hpp"

namespace tallymark::bench {

// One timed run: requests the stand-in logged, the TCP connections they came over.
struct Run {
    double seconds = 0;
    std::size_t requests = 0;
    long connections = 0;
    bool failed = false;

    double rate() const { return static_cast<double>(requests) / seconds; }
};

// The baseline: `bodies` posted by one curl invocation, one operation per body, which curl
// sends over one reused connection, to a fresh stand-in logging to `log`. Body files and
// the config go into `folder`, written before the clock starts.
Run runCurl(const testing::TestCertificate& certificate, const std::filesystem::path& folder,
            const std::filesystem::path& log, const std::vector<std::string>& bodies);

double median(std::vector<double> values);

}  // namespace tallymark::bench
