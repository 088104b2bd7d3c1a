// The client, cache and publisher against a real HTTPS server (ingest_standin) with
// certificate verification on and the per-run certificate trusted through SSL_CERT_FILE.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>

#include "IngestStandinProcess.hpp"
#include "MemoryCache.hpp"
#include "ModelSamples.hpp"
#include "PondoPublisher.hpp"
#include "TestCertificate.hpp"
#include "tallymark/RecordBuilder.hpp"
#include "tallymark/TallymarkClientBuilder.hpp"
#include "testkit/TemporaryFolder.hpp"

namespace tallymark {
namespace {

using nlohmann::json;
using testing::IngestStandinProcess;
using testing::TestCertificate;
using testkit::TemporaryFolder;

// Suite fixture. One certificate and its folder are shared by all tests in the suite, while each
// test gets its own folder for server logs, its own record builder, and its own count of records
// handed to failure callbacks.
class PublisherTest : public ::testing::Test {
  protected:
    // The statics are created with new here and deleted in TearDownTestSuite, certificate first,
    // since they must outlive every test. setenv's last argument of 1 overwrites any SSL_CERT_FILE
    // already set.
    static void SetUpTestSuite() {
        folder_ = new TemporaryFolder("metrics-client");
        certificate_ = new TestCertificate(folder_->path());
        // A proxy from the environment would stand between the client and the stand-in.
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            unsetenv(name);
        }
        setenv("SSL_CERT_FILE", certificate_->certificateFile().c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete certificate_;
        delete folder_;
    }

    // Each server in a test logs its requests to its own numbered file in the test folder, so the
    // second server of a test writes requests-2.jsonl.
    std::unique_ptr<IngestStandinProcess> startServer(
        const std::vector<std::string>& options = {}) {
        const auto log = testFolder_.path() / ("requests-" + std::to_string(++servers_) + ".jsonl");
        return std::make_unique<IngestStandinProcess>(certificate_->certificateFile(),
                                                      certificate_->keyFile(), log, options);
    }

    // The payload wraps the sequence in < and > so a test can find the escaped form on the wire.
    // The post-increment gives the current number to this record, so the first record gets 1.
    Record nextRecord() {
        Payload payload{{"line", std::string("metric <") + std::to_string(sequence_) + ">"}};
        return builder_.WithSequenceNumber(sequence_++).WithPayload(payload).Build();
    }

    // A client as the emitter builds it, or with the client defaults.
    std::unique_ptr<TallymarkClient> buildClient(const std::string& url,
                                                 std::optional<std::int64_t> limit) {
        // An absent limit leaves the builder's default, which the builder test below shows is 20.
        // EXPECT_TRUE is used rather than ASSERT_TRUE, since gtest's ASSERT macros only work in
        // functions returning void.
        TallymarkClientBuilder clientBuilder = NewClientBuilder();
        clientBuilder.pondoEndPoint = url;
        clientBuilder.Namespace = "Pellum";
        if (limit) {
            clientBuilder.maxNumberOfRecords = *limit;
        }
        auto built = clientBuilder.Build();
        EXPECT_TRUE(built.ok());
        return std::move(built).value();
    }

    // A cache like the emitter's (limit 0) whose publisher has a short time limit.
    std::unique_ptr<MemoryCache> cacheFor(
        const std::string& url, std::chrono::milliseconds limit = std::chrono::seconds(2)) {
        // The failure callback adds the dropped records to failedRecords_, so a test can count
        // them across several caches.
        return std::make_unique<MemoryCache>(
            std::make_unique<PondoPublisher>(url, limit), 0, "Pellum",
            [this](std::vector<Record> records, const Error&) { failedRecords_ += records.size(); },
            nullptr);
    }

    static TemporaryFolder* folder_;
    static TestCertificate* certificate_;
    TemporaryFolder testFolder_{"metrics-client"};
    int servers_ = 0;
    // An immediately invoked lambda gives each test a builder already holding the fixture session
    // and schema name.
    RecordBuilder builder_ = [] {
        RecordBuilder b;
        b.AppSession = testing::fixtureSession();
        b.SchemaName = "tarsel_studio_engagement_metrics";
        return b;
    }();
    // Starting at 1 is what the sequence_number checks of i + 1 rely on.
    std::int64_t sequence_ = 1;
    std::size_t failedRecords_ = 0;
};

TemporaryFolder* PublisherTest::folder_ = nullptr;
TestCertificate* PublisherTest::certificate_ = nullptr;

// With limit 0, three emits give three POSTs on a single connection, so the connection is reused.
// Each body is sent chunked with no content-length, ends in "}\n", and holds one event whose
// record and session share a sent time.
TEST_F(PublisherTest, EmitterSettingsPostEachRecordAtOnceOverOneConnection) {
    auto server = startServer();
    auto client = buildClient(server->url(), 0);
    for (int i = 0; i < 3; ++i) {
        auto emitted = client->EmitRecord(nextRecord());
        ASSERT_TRUE(emitted.ok()) << emitted.error().message();
    }
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(server->connectionCount(), 1);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const json& request = requests[i];
        EXPECT_EQ(request["method"], "POST");
        EXPECT_EQ(request["path"], "/1/events/test-stream");
        EXPECT_EQ(request["headers"]["content-type"], "application/json");
        EXPECT_EQ(request["headers"]["transfer-encoding"], "chunked");
        // Without an Expect header the body follows the headers directly, without waiting for a
        // 100 Continue reply.
        EXPECT_FALSE(request["headers"].contains("expect"));
        EXPECT_FALSE(request["headers"].contains("content-length"));
        const std::string body = request["body"];
        ASSERT_GE(body.size(), 2U);
        EXPECT_EQ(body.substr(body.size() - 2), "}\n");
        const json events = json::parse(body)["events"];
        ASSERT_EQ(events.size(), 1U);
        const json& data = events[0]["data"];
        EXPECT_EQ(data["namespace"], "Pellum");
        EXPECT_TRUE(data["reading_session"].is_null());
        EXPECT_EQ(data["records"][0]["sequence_number"], i + 1);
        EXPECT_EQ(data["records"][0]["sent_timestamp"], data["app_session"]["sent_timestamp"]);
        EXPECT_EQ(data["app_session"]["created_timestamp"], 1700000000);
    }
    // The escaping reached the wire as written.
    EXPECT_NE(requests[0]["body"].get<std::string>().find(R"("line":"metric \u003c1\u003e")"),
              std::string::npos);
}

// The first 19 emits stay held. The 20th sends one body of 20 events in sequence order, all with
// the same sent time.
TEST_F(PublisherTest, DefaultLimitSendsTwentyRecordsInOneBatch) {
    auto server = startServer();
    auto client = buildClient(server->url(), std::nullopt);
    for (int i = 1; i < 20; ++i) {
        ASSERT_TRUE(client->EmitRecord(nextRecord()).ok());
    }
    EXPECT_TRUE(server->requests().empty());
    auto emitted = client->EmitRecord(nextRecord());
    ASSERT_TRUE(emitted.ok()) << emitted.error().message();
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1U);
    const json events = json::parse(requests[0]["body"].get<std::string>())["events"];
    ASSERT_EQ(events.size(), 20U);
    const json sent = events[0]["data"]["app_session"]["sent_timestamp"];
    for (std::size_t i = 0; i < events.size(); ++i) {
        const json& data = events[i]["data"];
        EXPECT_EQ(data["records"][0]["sequence_number"], i + 1);
        EXPECT_EQ(data["records"][0]["sent_timestamp"], sent);
        EXPECT_EQ(data["app_session"]["sent_timestamp"], sent);
    }
}

// Each record carries 100,000 characters, so its JSON is just over 100,000 bytes. Nine records
// stay under 921,600 bytes, and the tenth crosses that size and flushes all ten before the count
// limit of 20.
TEST_F(PublisherTest, SizeLimitSendsABatchBeforeTheCountLimit) {
    auto server = startServer();
    auto client = buildClient(server->url(), std::nullopt);
    auto bigRecord = [this] {
        Payload payload{{"text", std::string(100000, 'x')}};
        return builder_.WithSequenceNumber(sequence_++).WithPayload(payload).Build();
    };
    for (int i = 0; i < 9; ++i) {  // about 901,000 bytes: below the limit
        ASSERT_TRUE(client->EmitRecord(bigRecord()).ok());
    }
    EXPECT_TRUE(server->requests().empty());
    ASSERT_TRUE(client->EmitRecord(bigRecord()).ok());
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(json::parse(requests[0]["body"].get<std::string>())["events"].size(), 10U);
    // A body this large leaves apart from the headers, still chunked.
    EXPECT_EQ(requests[0]["headers"]["transfer-encoding"], "chunked");
    EXPECT_FALSE(requests[0]["headers"].contains("content-length"));
    EXPECT_FALSE(requests[0]["headers"].contains("expect"));
}

// "--faults 1" limits the given status to the first request, so the second write goes through. Any
// status other than 200, 201 included, fails with the status text in the message. Each of the
// three cases hands one record to the failure callback.
TEST_F(PublisherTest, StatusOtherThan200IsAnErrorWithTheStatusText) {
    struct Case {
        const char* status;
        const char* error;
    };
    for (const Case& c :
         {Case{"201 Created", "HTTP request failed: 201 Created"},
          Case{"500 Internal Server Error", "HTTP request failed: 500 Internal Server Error"},
          Case{"503 Try Later", "HTTP request failed: 503 Try Later"}}) {
        auto server = startServer({"--status", c.status, "--faults", "1"});
        auto cache = cacheFor(server->url());
        auto failed = cache->Write(nextRecord());
        ASSERT_FALSE(failed.ok());
        EXPECT_EQ(failed.error().message(), c.error);
        EXPECT_EQ(cache->heldRecordCount(), 0U);
        // The server took the batch; the next record goes out and is accepted.
        auto next = cache->Write(nextRecord());
        EXPECT_TRUE(next.ok()) << next.error().message();
        // The log holds both the refused request and the accepted one.
        EXPECT_EQ(server->requests().size(), 2U);
    }
    EXPECT_EQ(failedRecords_, 3U);
}

// The 2-second limit ends the first request with an error containing "timed out", and the record
// is dropped. The next write opens connection 2 rather than reusing the connection that timed out.
TEST_F(PublisherTest, SlowServerTimesOutAndTheNextRecordUsesAFreshConnection) {
    // The server would hold the first request for ten minutes, far past the test's own time
    // limit: only the client's limit can end it.
    auto server = startServer({"--delay-ms", "600000", "--faults", "1"});
    auto cache = cacheFor(server->url(), std::chrono::seconds(2));
    auto failed = cache->Write(nextRecord());
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().message().find("timed out"), std::string::npos)
        << failed.error().message();
    EXPECT_EQ(cache->heldRecordCount(), 0U);
    EXPECT_EQ(failedRecords_, 1U);

    auto next = cache->Write(nextRecord());
    ASSERT_TRUE(next.ok()) << next.error().message();
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[1]["connection"], 2);
}

// The error starts with "POST ", the url and ": ". Only the answered request is logged, and it
// came on a second connection.
TEST_F(PublisherTest, ConnectionClosedMidRequestIsAnErrorAndTheNextRecordGoesOut) {
    auto server = startServer({"--close-mid-request", "--faults", "1"});
    auto cache = cacheFor(server->url());
    auto failed = cache->Write(nextRecord());
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message().rfind("POST " + server->url() + ": ", 0), 0U)
        << failed.error().message();
    EXPECT_EQ(cache->heldRecordCount(), 0U);

    auto next = cache->Write(nextRecord());
    ASSERT_TRUE(next.ok()) << next.error().message();
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1U);  // the closed request was never answered or logged
    EXPECT_EQ(requests[0]["connection"], 2);
}

// SSL_CERT_FILE is pointed at another certificate before the cache is built, and set back right
// after the write, before any ASSERT can end the test. This way later tests keep trusting the
// shared certificate. The server logs no request for the refused connection.
TEST_F(PublisherTest, UntrustedCertificateIsRefused) {
    auto server = startServer();
    TemporaryFolder otherFolder("metrics-client");
    TestCertificate other(otherFolder.path());
    setenv("SSL_CERT_FILE", other.certificateFile().c_str(), 1);
    auto cache = cacheFor(server->url());
    auto failed = cache->Write(nextRecord());
    setenv("SSL_CERT_FILE", certificate_->certificateFile().c_str(), 1);
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().message().find("certificate"), std::string::npos)
        << failed.error().message();
    EXPECT_TRUE(server->requests().empty());
    EXPECT_EQ(cache->heldRecordCount(), 0U);
}

TEST_F(PublisherTest, UnusableEndpointIsAnErrorAndEmptiesTheCache) {
    for (const char* url : {"not a url", "https://127.0.0.1:1/1/events/x"}) {
        auto cache = cacheFor(url);
        auto failed = cache->Write(nextRecord());
        ASSERT_FALSE(failed.ok()) << url;
        EXPECT_EQ(failed.error().message().rfind(std::string("POST ") + url + ": ", 0), 0U)
            << failed.error().message();
        EXPECT_EQ(cache->heldRecordCount(), 0U);
    }
}

// The endpoint is checked before the namespace, so when both are empty the endpoint error is
// reported.
TEST(TallymarkClientBuilder, RequiresAnEndpointThenANamespace) {
    struct Case {
        const char* endpoint;
        const char* nameSpace;
        const char* error;
    };
    for (const Case& c : {Case{"", "", "pondo end point is required"},
                          Case{"", "Pellum", "pondo end point is required"},
                          Case{"https://127.0.0.1/1/events/x", "", "namespace is required"}}) {
        TallymarkClientBuilder builder = NewClientBuilder();
        builder.pondoEndPoint = c.endpoint;
        builder.Namespace = c.nameSpace;
        auto built = builder.Build();
        ASSERT_FALSE(built.ok());
        EXPECT_EQ(built.error().message(), c.error);
    }
}

// Options run in order and the first error stops the rest, so laterApplied stays false. A client
// built with maxNumberOfRecords 0 reports a maxFlushingDelay of 0, even though the builder's
// default is 10.
TEST(TallymarkClientBuilder, OptionsApplyInOrderAndTheFirstErrorEndsTheBuild) {
    TallymarkClientBuilder builder = NewClientBuilder();
    EXPECT_EQ(builder.maxNumberOfRecords, 20);
    EXPECT_EQ(builder.maxFlushingDelay, 10);
    bool laterApplied = false;
    auto failed = builder.Build({
        [](TallymarkClientBuilder& b) -> Result<void> {
            b.pondoEndPoint = "https://127.0.0.1/1/events/x";
            b.Namespace = "Pellum";
            return {};
        },
        [](TallymarkClientBuilder&) -> Result<void> { return Error("bad option"); },
        [&laterApplied](TallymarkClientBuilder&) -> Result<void> {
            laterApplied = true;
            return {};
        },
    });
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(), "bad option");
    EXPECT_FALSE(laterApplied);

    auto built = NewClientBuilder().Build({[](TallymarkClientBuilder& b) -> Result<void> {
        b.pondoEndPoint = "https://127.0.0.1/1/events/x";
        b.Namespace = "Pellum";
        b.maxNumberOfRecords = 0;
        return {};
    }});
    ASSERT_TRUE(built.ok());
    EXPECT_EQ(built.value()->maxNumberOfRecords, 0);
    EXPECT_EQ(built.value()->Namespace, "Pellum");
    EXPECT_EQ(built.value()->maxFlushingDelay, 0);
}

}  // namespace
}  // namespace tallymark
