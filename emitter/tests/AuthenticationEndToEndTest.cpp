// The launcher authentication of the real executable, with a signature made by the
// demonstration key of this build and real verification.
#include <filesystem>
#include <thread>

#include "EmitterFixture.hpp"

namespace metrovane::testing {
namespace {

const std::string kWaiting = "Waiting for telemetry service to start ...\n";
const std::string kStarting = "Starting telemetry service!\n";
const std::string kFatal =
    "FATAL\tFailed to start telemetry service. Metrics would not be emitted from the "
    "Performance CLI.\n";

class AuthenticationEndToEnd : public EmitterFixture {
  protected:
    std::string line(const std::string& message, const std::string& r, const std::string& s) {
        return "{\"message\":\"" + message + "\",\"r\":\"" + r + "\",\"s\":\"" + s + "\"}\n";
    }

    // Starts the emitter, gives it `input` and the end of input, and expects it to give up
    // with the fatal line and status 1, and not before its 5 seconds.
    void expectGivesUpAfter(const std::string& input) {
        // Taken before the start, so the emitter's own 5 seconds lie wholly within the measure.
        const auto started = std::chrono::steady_clock::now();
        auto emitter = startEmitter();
        emitter->write(input);
        emitter->closeInput();
        const std::optional<int> status = emitter->waitForExit(15s);
        ASSERT_TRUE(status) << emitter->output();
        EXPECT_EQ(*status, 1);
        EXPECT_GE(std::chrono::steady_clock::now() - started, 4500ms);
        EXPECT_EQ(emitter->output(), kWaiting + kFatal);
    }
};

TEST_F(AuthenticationEndToEnd, AcceptsAValidLineAfterFailedOnesOrInParts) {
    const DecimalSignature good = signer_.sign("hello");
    struct Case {
        std::string name;
        std::string beforeSilence;
        std::string afterSilence;
        std::chrono::milliseconds silence;
    };
    const std::vector<Case> cases = {
        {"three bad lines first",
         "not json\n" + line("hello", good.s, good.r) + line("bye", good.r, good.s) +
             line("hello", good.r, good.s),
         "", 0ms},
        {"message and r, then s", "{\"message\":\"hello\",\"r\":\"" + good.r + "\"}\n",
         "{\"s\":\"" + good.s + "\"}\n", 0ms},
        {"extra keys, numbers a double cannot hold among them",
         "{\"version\":2,\"message\":\"hello\",\"r\":\"" + good.r + "\",\"s\":\"" + good.s +
             "\",\"extra\":{\"a\":[1,1e400,-1e309]},\"long\":1" + std::string(400, '0') + "}\n",
         "", 0ms},
        {"silent for 6 seconds", "", line("hello", good.r, good.s), 6s},
    };
    for (const Case& c : cases) {
        auto emitter = startEmitter();
        emitter->write(c.beforeSilence);
        std::this_thread::sleep_for(c.silence);
        emitter->write(c.afterSilence);
        EXPECT_TRUE(emitter->waitForOutput(kStarting, 10s)) << c.name << "\n" << emitter->output();
        EXPECT_EQ(emitter->output(), kWaiting + kStarting) << c.name;
        EXPECT_FALSE(emitter->waitForExit(100ms)) << c.name;
    }
}

TEST_F(AuthenticationEndToEnd, RefusesForeignAndMalformedSignaturesThenGivesUp) {
    const DecimalSignature good = signer_.sign("hello");
    const std::filesystem::path otherPrivate = folder_.path() / "other-private.pem";
    LauncherSigner::makeKeyPair(otherPrivate, folder_.path() / "other-public.pem");
    const DecimalSignature foreign = LauncherSigner(otherPrivate).sign("hello");

    expectGivesUpAfter(line("hello", foreign.r, foreign.s) + line("hello", good.r + "x", good.s) +
                       line("hello", good.r, good.s + " ") + line("hello", good.r, "") +
                       line("hello", "-" + good.r, good.s) + line("hello", good.r, "+" + good.s));
}

TEST_F(AuthenticationEndToEnd, InputClosedAtOnceEndsWithTheFatalLine) { expectGivesUpAfter(""); }

TEST_F(AuthenticationEndToEnd, MetricLineWrittenWithTheStartupLineIsProcessed) {
    startIngest();
    auto emitter = startEmitter();
    // Both lines in one write: the authentication must leave the second for the main loop.
    emitter->write(startupLine() + "\n{\"metric_name\":\"first\"}\n");
    const std::vector<PostedRecord> posted = waitForRecords(1);
    ASSERT_EQ(posted.size(), 1U) << emitter->output();
    EXPECT_EQ(posted[0].payload().at("metric_name"), "first");
    EXPECT_EQ(posted[0].record.at("sequence_number"), 1);
}

}  // namespace
}  // namespace metrovane::testing
