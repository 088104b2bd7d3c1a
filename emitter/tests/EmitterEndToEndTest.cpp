// The test build of Metrovane as a child process, posting to a real HTTPS stand-in.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "EmitterFixture.hpp"

namespace metrovane::testing {
namespace {

const std::string kEngagement = "tarsel_studio_engagement_metrics";
const std::string kVosk = "vosk_behavioral_metrics_v3";
const std::string kOperational = "tarsel_studio_performance_operational_schema";
const std::string kProductionPath = "/1/events/test-production-stream";
const std::string kPreproductionPath = "/1/events/test-preproduction-stream";

class EmitterEndToEnd : public EmitterFixture {};

// Seven input lines go in one write: an engagement line, a performance line, an engagement-looking
// line whose value contains component_name, an empty line, a non-JSON line, a 70,000-byte line and
// a last line without a line feed.
TEST_F(EmitterEndToEnd, LinesBecomeNumberedRecordsOfTheirSchemas) {
    startIngest();
    auto emitter = startEmitter();
    authenticate(*emitter);
    emitter->write(
        "{\"metric_name\":\"open\",\"duration\":5,\"vscode_session_id\":\"s1\"}\n"
        "{\"component_name\":\"comp\",\"operation_name\":\"op\",\"metric_value\":12,"
        "\"additional_properties_app_id\":\"a\",\"additional_properties_profile\":\"p\"}\n"
        "{\"metric_name\":\"mentions component_name in a value\"}\r\n"
        "\n"
        "not json at all\n"
        "{\"metric_name\":\"" +
        std::string(70000, 'x') +
        "\"}\n"
        "{\"metric_name\":\"after\"}");
    // The last line has no line feed: it ends with the input.
    emitter->closeInput();
    // Each performance line yields two records, so the six handled lines make eight. The oversized
    // line makes none.
    const std::vector<PostedRecord> posted = waitForRecords(8);
    ASSERT_EQ(posted.size(), 8U) << emitter->output();

    // Counters are kept per schema. The third line's value holds the raw text component_name, so
    // it becomes Vosk 2 and operational 2. The empty and non-JSON lines become engagement 2 and 3.
    // The dropped line takes no number, so "after" is engagement 4.
    const std::vector<std::pair<std::string, int>> expected = {
        {kEngagement, 1},  {kVosk, 1},       {kOperational, 1}, {kVosk, 2},
        {kOperational, 2}, {kEngagement, 2}, {kEngagement, 3},  {kEngagement, 4}};
    // try_emplace records the first created_timestamp of each schema, and every later record of
    // that schema is compared to it.
    std::map<std::string, std::int64_t> createdPerSchema;
    for (std::size_t i = 0; i < posted.size(); ++i) {
        const PostedRecord& record = posted[i];
        EXPECT_EQ(record.schema(), expected[i].first) << i;
        EXPECT_EQ(record.record.at("sequence_number"), expected[i].second) << i;
        EXPECT_EQ(record.path, kProductionPath);
        // Every record of a schema carries the time its generator was made, in milliseconds;
        // the session's created time is in seconds.
        const std::int64_t created = record.record.at("created_timestamp");
        createdPerSchema.try_emplace(record.schema(), created);
        EXPECT_EQ(created, createdPerSchema[record.schema()]) << i;
        // Dividing by 1000 puts the record's milliseconds on the session's seconds scale, and the
        // two may differ by up to 5 seconds.
        EXPECT_NEAR(static_cast<double>(created) / 1000.0,
                    record.session.at("created_timestamp").get<double>(), 5.0);
        EXPECT_EQ(record.record.at("sent_timestamp"), record.session.at("sent_timestamp"));
    }
    // The operational generator is first requested after the Vosk one for the same line, so its
    // stamp is expected no earlier.
    EXPECT_GE(createdPerSchema[kOperational], createdPerSchema[kVosk]);

    EXPECT_EQ(posted[0].payload().at("metric_name"), "open");
    EXPECT_EQ(posted[0].payload().at("duration"), 5);
    EXPECT_EQ(posted[0].payload().at("operating_system"), "linux");
    EXPECT_EQ(posted[0].payload().at("cpu_architecture"), "amd64");
    // Only the length, 64 characters, is checked, since the value depends on the host.
    EXPECT_EQ(posted[0].payload().at("vscode_machine_id").get<std::string>().size(), 64U);

    const nlohmann::json& performance = posted[1].payload();
    EXPECT_EQ(performance.at("component_name"), "comp");
    EXPECT_EQ(performance.at("metric_value"), 12);
    // The input had no "value", yet it appears as 0: integer members are stored even when absent,
    // while only empty texts are skipped.
    EXPECT_EQ(performance.at("value"), 0);
    EXPECT_EQ(performance.at("os_name"), "linux");
    EXPECT_EQ(performance.at("cpu_name"), "amd64");
    EXPECT_FALSE(performance.at("architecture").get<std::string>().empty());
    EXPECT_EQ(performance.at("customer_type"), "3P");
    // Only keys containing "additional" go into json_payload, sorted by key and written compactly.
    EXPECT_EQ(performance.at("json_payload"),
              R"({"additional_properties_app_id":"a","additional_properties_profile":"p"})");
    // Both records of one performance line carry identical payloads, host facts included.
    EXPECT_EQ(posted[2].payload(), performance);

    // The empty and the non-JSON line: the four fixed entries, duration 0 and "{}".
    for (const std::size_t i : {5U, 6U}) {
        // Removing the four host facts leaves only what the input produced. Here that is the
        // integer duration at 0 and an empty json_payload, because all texts were empty.
        nlohmann::json inputFields = posted[i].payload();
        for (const char* fixed : {"operating_system", "operating_system_version",
                                  "cpu_architecture", "vscode_machine_id"}) {
            // erase returns the number of entries removed, so 1 shows that each fact was present.
            EXPECT_EQ(inputFields.erase(fixed), 1U) << fixed;
        }
        EXPECT_EQ(inputFields, (nlohmann::json{{"duration", 0}, {"json_payload", "{}"}}));
    }
    EXPECT_EQ(posted[7].payload().at("metric_name"), "after");

    const nlohmann::json& session = posted[0].session;
    EXPECT_EQ(session.at("payload").at("device_family"), "Tarsel");
    EXPECT_EQ(session.at("payload").at("device_type"), "Tv");
    EXPECT_EQ(session.at("payload").at("device_model"), "Wrenna");
    EXPECT_EQ(session.at("payload").at("country_of_residence"), "");
    EXPECT_EQ(session.at("payload").at("is_complete"), true);
    // rfind with position 0 is a prefix test: os_version must begin with "linux.".
    EXPECT_EQ(session.at("payload").at("os_version").get<std::string>().rfind("linux.", 0), 0U);

    // The end of input does not end the process: it keeps polling.
    EXPECT_FALSE(emitter->waitForExit(1500ms)) << emitter->output();

    // The log as it stands once every line has been handled and the process polls on.
    const std::string output = emitter->output();
    // The 70,000-byte line produces exactly one drop message, naming the 65,536-byte limit.
    EXPECT_EQ(testkit::occurrences(output,
                                   "ERROR\tFailed to emit telemetry.\t{\"error\": \"input line "
                                   "longer than 65536 bytes dropped\"}\n"),
              1)
        << output;
    // The handled lines produce no receipt message in the log.
    EXPECT_EQ(output.find("Received metrics payload."), std::string::npos);
}

// One performance line probes the text cap, type mismatches and case-insensitive key matching.
TEST_F(EmitterEndToEnd, PayloadTextsAreCutWrongTypesDroppedAndKeysMatchedIgnoringCase) {
    startIngest();
    auto emitter = startEmitter();
    authenticate(*emitter);
    // At 5,000 bytes it is well past the 1,024-byte cap, so its payload entry and its json_payload
    // copy differ.
    const std::string stack(5000, 'e');
    // Schemas are chosen by the raw text "component_name"; other keys may differ in case.
    emitter->write(
        "{\"component_name\":\"" + std::string(1023, 'c') + "\xC3\xA9" +
        "\",\"metric_value\":\"5\",\"Value\":7,\"METRIC_TYPE\":\"mt\",\"operation_name\":5,"
        "\"additional_properties_error_stack\":\"" +
        stack + "\"}\n");
    // The single line yields a Vosk and an operational record, and only the first is inspected.
    const std::vector<PostedRecord> posted = waitForRecords(2);
    ASSERT_EQ(posted.size(), 2U) << emitter->output();
    const nlohmann::json& payload = posted[0].payload();
    // The cut at 1,024 bytes splits the two-byte character; its lead byte is sent as U+FFFD.
    EXPECT_EQ(payload.at("component_name"), std::string(1023, 'c') + "\xEF\xBF\xBD");
    // metric_value given as the string "5" does not fill the integer member, so it stays 0.
    EXPECT_EQ(payload.at("metric_value"), 0);
    // The input key "Value" fills the member value despite the case difference.
    EXPECT_EQ(payload.at("value"), 7);
    EXPECT_EQ(payload.at("metric_type"), "mt");
    // A number given for a text member leaves it empty, so no key is stored at all.
    EXPECT_FALSE(payload.contains("operation_name"));
    // The payload copy is cut to 1,024 bytes, while json_payload keeps all 5,000.
    EXPECT_EQ(payload.at("additional_properties_error_stack"), std::string(1024, 'e'));
    const nlohmann::json additional =
        nlohmann::json::parse(payload.at("json_payload").get<std::string>());
    EXPECT_EQ(additional, (nlohmann::json{{"additional_properties_error_stack", stack}}));
}

// Only the exact code in PELLUM_TALLYMARK_DEVELOPER_ENDPOINT selects the preproduction path. The
// same code with a trailing space, an empty value or an unset variable all post to production.
TEST_F(EmitterEndToEnd, DeveloperAccessCodeAloneSelectsPreproduction) {
    startIngest();
    const std::string code = "0b7c41de-2f95-4a3e-8c06-71d9e5a2b4f0";
    const std::vector<std::pair<std::map<std::string, std::string>, std::string>> cases = {
        {{}, kProductionPath},
        {{{"PELLUM_TALLYMARK_DEVELOPER_ENDPOINT", code}}, kPreproductionPath},
        {{{"PELLUM_TALLYMARK_DEVELOPER_ENDPOINT", code + " "}}, kProductionPath},
        {{{"PELLUM_TALLYMARK_DEVELOPER_ENDPOINT", ""}}, kProductionPath},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto emitter = startEmitter(cases[i].first);
        authenticate(*emitter);
        emitter->write("{\"metric_name\":\"m\"}\n");
        const std::vector<PostedRecord> posted = waitForRecords(i + 1);
        ASSERT_EQ(posted.size(), i + 1) << emitter->output();
        EXPECT_EQ(posted[i].path, cases[i].second) << i;
        // The code is checked to be absent from the emitter's output in every case.
        EXPECT_EQ(stopAndCollectOutput(*emitter).find(code), std::string::npos);
    }
}

// customer_type: a set TOVRA_WORK_DIR, even an empty one, gives AUTOMATION regardless of PATH.
// Otherwise, an executable pellow on PATH gives 2P, and a missing or non-executable one gives 3P.
TEST_F(EmitterEndToEnd, CustomerTypeFollowsWorkDirThenPellowOnPath) {
    startIngest();
    const auto withPellow = folder_.path() / "bin-with-pellow";
    std::filesystem::create_directories(withPellow);
    // The file only needs to exist with the execute bit set; its content is just a shebang.
    std::ofstream(withPellow / "pellow") << "#!/bin/sh\n";
    ::chmod((withPellow / "pellow").c_str(), 0755);
    const auto withoutExecBit = folder_.path() / "bin-plain-pellow";
    std::filesystem::create_directories(withoutExecBit);
    // Made without chmod, so it lacks the execute bit.
    std::ofstream(withoutExecBit / "pellow") << "not executable\n";

    const std::vector<std::pair<std::map<std::string, std::string>, std::string>> cases = {
        {{}, "3P"},
        {{{"PATH", "/nonexistent:" + withPellow.string()}}, "2P"},
        {{{"PATH", withoutExecBit.string()}}, "3P"},
        {{{"TOVRA_WORK_DIR", ""}}, "AUTOMATION"},
        {{{"TOVRA_WORK_DIR", "/work"}, {"PATH", withPellow.string()}}, "AUTOMATION"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto emitter = startEmitter(cases[i].first);
        authenticate(*emitter);
        emitter->write("{\"component_name\":\"c\"}\n");
        // Every case adds a pair of records, so after case i there are 2(i+1), and the first
        // record of this case's pair is at index 2i.
        const std::vector<PostedRecord> posted = waitForRecords(2 * (i + 1));
        ASSERT_EQ(posted.size(), 2 * (i + 1)) << emitter->output();
        EXPECT_EQ(posted[2 * i].payload().at("customer_type"), cases[i].second) << i;
    }
}

TEST_F(EmitterEndToEnd, FailedFirstPostSkipsTheSecondSchemaAndIsLoggedEscaped) {
    // The quotes in the status text must appear backslash-escaped in the logged JSON error.
    startIngest({"--status", "500 Internal \"Quoted\" Error", "--faults", "1"});
    auto emitter = startEmitter();
    authenticate(*emitter);
    emitter->write("{\"component_name\":\"first\"}\n");
    const std::string errorLine =
        "ERROR\tFailed to emit telemetry.\t{\"error\": \"HTTP request failed: 500 Internal "
        "\\\"Quoted\\\" Error\"}\n";
    ASSERT_TRUE(emitter->waitForOutput(errorLine, 20s)) << emitter->output();
    emitter->write("{\"component_name\":\"second\"}\n");
    const std::vector<PostedRecord> posted = waitForRecords(3);
    ASSERT_EQ(posted.size(), 3U) << emitter->output();
    EXPECT_EQ(posted[0].schema(), kVosk);
    EXPECT_EQ(posted[0].payload().at("component_name"), "first");
    EXPECT_EQ(posted[1].schema(), kVosk);
    EXPECT_EQ(posted[1].record.at("sequence_number"), 2);
    EXPECT_EQ(posted[2].schema(), kOperational);
    EXPECT_EQ(posted[2].record.at("sequence_number"), 1);
    EXPECT_EQ(posted[2].payload().at("component_name"), "second");
    // Only the first post fails, so the failure message appears once.
    EXPECT_EQ(testkit::occurrences(stopAndCollectOutput(*emitter), "Failed to emit telemetry."), 1);
}

}  // namespace
}  // namespace metrovane::testing
