#include "EmitterFixture.hpp"

#include <signal.h>

#include <filesystem>
#include <thread>

namespace metrovane::testing {

// certificate_ is built from folder_.path(), which works only because folder_ is declared before
// certificate_ in the class: declaration order, not this list, sets the order of initialisation.
EmitterFixture::EmitterFixture()
    : certificate_(folder_.path()), signer_(METROVANE_DEMO_PRIVATE_KEY) {}

void EmitterFixture::startIngest(const std::vector<std::string>& options) {
    standin_ = std::make_unique<tallymark::testing::IngestStandinProcess>(
        certificate_.certificateFile(), certificate_.keyFile(), folder_.path() / "requests.log",
        options);
}

std::unique_ptr<testkit::ChildProcess> EmitterFixture::startEmitter(
    std::map<std::string, std::string> environment) {
    const auto emptyPath = folder_.path() / "empty-bin";
    std::filesystem::create_directories(emptyPath);
    // try_emplace keeps a PATH the caller passed, while SSL_CERT_FILE below is always overwritten.
    // Without a caller PATH the emitter finds no programs on its search path.
    environment.try_emplace("PATH", emptyPath.string());
    environment["SSL_CERT_FILE"] = certificate_.certificateFile().string();
    // The port is set only when startIngest ran first; otherwise the variable falls into the unset
    // list below.
    if (standin_) environment[kIngestPortVariable] = std::to_string(standin_->port());
    std::vector<std::string> unset;
    // Each of these names that the caller did not supply is removed from the inherited
    // environment, so the test process's own values never reach the emitter.
    for (const char* name :
         {"PELLUM_TALLYMARK_DEVELOPER_ENDPOINT", "TOVRA_WORK_DIR", kIngestPortVariable}) {
        if (!environment.contains(name)) unset.emplace_back(name);
    }
    return std::make_unique<testkit::ChildProcess>(
        testkit::ChildOptions{.arguments = {METROVANE_TEST_EXECUTABLE},
                              .environment = std::move(environment),
                              .unset = std::move(unset),
                              .inputPipe = true});
}

std::string EmitterFixture::startupLine(const std::string& message) const {
    return signer_.startupLine(message);
}

void EmitterFixture::authenticate(testkit::ChildProcess& emitter) {
    emitter.write(startupLine() + "\n");
    // Fails the test after 10 s and prints whatever the emitter had written up to then.
    ASSERT_TRUE(emitter.waitForOutput("Starting telemetry service!\n", 10s)) << emitter.output();
}

std::string EmitterFixture::stopAndCollectOutput(testkit::ChildProcess& emitter) {
    // SIGTERM lets the emitter shut down by itself; finish() then reports the ended process, whose
    // standard output text is returned.
    emitter.sendSignal(SIGTERM);
    return emitter.finish().out;
}

std::vector<PostedRecord> EmitterFixture::records() const {
    std::vector<PostedRecord> posted;
    for (const nlohmann::json& request : standin_->requests()) {
        // The logged body is JSON text inside a JSON request, so it is parsed a second time; at()
        // throws if a key is missing. For example, one request carrying two events of three
        // records each yields six entries, all with that request's path and their event's
        // app_session.
        const nlohmann::json body = nlohmann::json::parse(request.at("body").get<std::string>());
        for (const nlohmann::json& event : body.at("events")) {
            const nlohmann::json& data = event.at("data");
            for (const nlohmann::json& record : data.at("records")) {
                posted.push_back(
                    {request.at("path").get<std::string>(), data.at("app_session"), record});
            }
        }
    }
    return posted;
}

std::vector<PostedRecord> EmitterFixture::waitForRecords(std::size_t count,
                                                         std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::vector<PostedRecord> posted = records();
        if (posted.size() >= count || std::chrono::steady_clock::now() >= deadline) return posted;
        std::this_thread::sleep_for(50ms);
    }
}

}  // namespace metrovane::testing
