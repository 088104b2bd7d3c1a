#include "CurlBaseline.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>

#include "IngestStandinProcess.hpp"
#include "testkit/ChildProcess.hpp"

namespace tallymark::bench {

Run runCurl(const testing::TestCertificate& certificate, const std::filesystem::path& folder,
            const std::filesystem::path& log, const std::vector<std::string>& bodies) {
    testing::IngestStandinProcess server(certificate.certificateFile(), certificate.keyFile(), log);
    const auto config = folder / "curl.config";
    {
        std::ofstream out(config);
        // Each body goes into its own file and is referenced with data-binary and an @ path, so
        // curl sends the file's bytes unchanged.
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            const auto bodyFile = folder / ("body-" + std::to_string(i) + ".json");
            std::ofstream(bodyFile, std::ios::binary) << bodies[i];
            // In a curl config, next starts a new operation, so there is none before the first
            // body.
            if (i > 0) {
                out << "next\n";
            }
            out << "url = \"" << server.url() << "\"\n"
                << "cacert = \"" << certificate.certificateFile().string() << "\"\n"
                << "header = \"Content-Type: application/json\"\n"
                << "data-binary = \"@" << bodyFile.string() << "\"\n"
                << "output = \"/dev/null\"\n"
                << "silent\n";
        }
    }
    Run run;
    // The clock starts only after every file is written, so file output is not timed.
    const auto start = std::chrono::steady_clock::now();
    testkit::ChildProcess curl(
        {.arguments = {"curl", "--config", config.string()}, .inheritError = true});
    // Curl gets at most 10 minutes, and a nonzero exit status marks the run as failed.
    run.failed = curl.finish(std::chrono::minutes(10)).exitStatus != 0;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.requests = server.requests().size();
    run.connections = server.connectionCount();
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // For an even count this takes the upper middle value: {4, 1, 3, 2} sorts to {1, 2, 3, 4}, and
    // index 2 gives 3.
    return values[values.size() / 2];
}

}  // namespace tallymark::bench
