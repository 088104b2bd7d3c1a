// PramoService against the stand-in application: signal, listener and control conversation.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "AgentHarness.hpp"
#include "utils/FileDescriptor.hpp"

using namespace PramoServiceTests;

namespace {

// The trailing blank line is part of the expected text.
const std::string deadlineError =
    "PramoService: checkDeadline() - Closing connection since the deadline to complete operation "
    "has expired\n\n";
const std::vector<std::string> handshake{"send:hello", "expect:hello",
                                         "send:handshake-success-ack"};

// Returns `first` followed by `rest`. Nested calls build longer scripts, such as an intruder step,
// then the handshake, then the job's steps.
std::vector<std::string> after(const std::vector<std::string>& first,
                               std::vector<std::string> rest) {
    rest.insert(rest.begin(), first.begin(), first.end());
    return rest;
}

TEST(ControlConversation, StartProfilingEndToEnd) {
    const auto run =
        runJob({{"-C", "-S"},
                after(handshake, {"expect:start-profiling", "send:profiling-started", "drain"})});
    EXPECT_EQ(run.agent.exitStatus, 0);
    EXPECT_EQ(run.agent.out, "PramoService: Profiling started\n");
    EXPECT_EQ(run.agent.err, "");
    EXPECT_EQ(run.reportValue("signal-code"), "queue");
    EXPECT_EQ(run.reportValue("port"), "9091");
    EXPECT_EQ(run.reportValue("done"), "yes") << run.app.out;
}

TEST(ControlConversation, VerboseRunNamesEveryStep) {
    const auto run = runJob({{"--cpu", "--start-profiling", "--verbose"},
                             {"send:HELLO", "expect:hello", "send:Handshake-Success-Ack",
                              "expect:start-profiling", "send:profiling-started", "drain"}});
    EXPECT_EQ(run.agent.exitStatus, 0);
    EXPECT_EQ(run.agent.out, "PramoService: Sending profiler signal to target process with pid " +
                                 std::to_string(run.appPid) +
                                 " on port 9091\n"
                                 "PramoService: Accepted connection from tarsel application\n"
                                 "PramoService: Received message\n"
                                 "PramoService: Sending message\n"
                                 "PramoService: Received message\n"
                                 "PramoService: handleMessage() - Handshake successful\n"
                                 "PramoService: Sending message\n"
                                 "PramoService: Received message\n"
                                 "PramoService: Profiling started\n");
    EXPECT_EQ(run.agent.err, "");
}

TEST(ControlConversation, RefusalsOfTheApplicationAreQuietWithoutVerbose) {
    struct Case {
        std::vector<std::string> arguments;
        std::string request;
        std::string reply;
        std::string out;
    };
    const Case cases[] = {
        {{"-C", "-S"}, "start-profiling", "profiling-in-progress", ""},
        {{"-C", "-O"}, "stop-profiling", "profiling-not-in-progress", ""},
        {{"-C", "-S", "-V"},
         "start-profiling",
         "profiling-in-progress",
         "PramoService: Profiling is already in progress\n"},
        {{"-C", "-O", "-V"},
         "stop-profiling",
         "profiling-not-in-progress",
         "PramoService: Profiling is not in progress\n"},
    };
    for (const auto& c : cases) {
        const auto run = runJob(
            {c.arguments, after(handshake, {"expect:" + c.request, "send:" + c.reply, "drain"})});
        EXPECT_EQ(run.agent.exitStatus, 0);
        std::string out = run.agent.out;
        // With -V only the tail is compared, because verbose lines come before the refusal
        // message. std::min stops substr from failing when the output is shorter than the tail, so
        // a short output fails the comparison and does not throw.
        if (!c.out.empty()) out = out.substr(out.size() - std::min(out.size(), c.out.size()));
        EXPECT_EQ(out, c.out) << c.reply;
        EXPECT_EQ(run.agent.err, "") << c.reply;
        EXPECT_EQ(run.reportValue("drained"), "") << c.reply;
    }
}

// Each of these leaves the agent waiting until the 5-second job deadline ends it.
TEST(ControlConversation, BadInputWaitsForTheDeadlineWithoutCrashing) {
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        std::string err;
    };
    // The 1024-byte greeting fills one read of the agent's buffer exactly. The closed-connection
    // case sleeps 7000 ms, long enough for the 5-second deadline to end the agent first.
    const Case cases[] = {
        {"greeting with a line feed", {"send:hello\\n", "drain"}, deadlineError},
        {"glued messages",
         {"send:hello", "expect:hello", "send:handshake-success-ackprofiling-started", "drain"},
         deadlineError},
        {"1024-byte message and a second connection",
         {"send:" + std::string(1024, 'z'), "second:hello", "drain"},
         deadlineError},
        {"closed connection",
         {"close", "sleep:7000"},
         "PramoService: doRead - error - End of file\n" + deadlineError},
        {"never connects", {"noconnect"}, deadlineError},
    };
    // The agent must exit with 2 and print nothing on standard output. The drained check applies
    // only to scripts that end in drain. second-reply must be absent, or empty when a second
    // connection was made.
    for (const auto& c : cases) {
        const auto run = runJob({{"-C", "-S"}, c.steps});
        EXPECT_EQ(run.agent.exitStatus, 2) << c.what;
        EXPECT_EQ(run.agent.out, "") << c.what;
        EXPECT_EQ(run.agent.err, c.err) << c.what;
        if (c.steps.back() == "drain") {
            EXPECT_EQ(run.reportValue("drained"), "") << c.what;
        }
        const auto secondReply = run.reportValue("second-reply");
        EXPECT_TRUE(secondReply == "<none>" || secondReply.empty()) << c.what;
    }
}

// Every resend is a real send attempt: on a connection the application has reset, the four
// attempts fail at once and the job ends with the retry error, not at the job deadline. The
// agent is held still while the last message and the reset go out, so it reads the message
// (still queued) and only then answers.
TEST(ControlConversation, ResetConnectionExhaustsTheWriteRetries) {
    // freeze and thaw bracket the last send and the reset. The job is expected to end with status
    // 0 even though every write failed.
    const auto run = runJob(
        {{"-C", "-S", "-V"},
         {"send:hello", "expect:hello", "freeze", "send:handshake-success-ack", "reset", "thaw"}});
    EXPECT_EQ(run.agent.exitStatus, 0);
    EXPECT_EQ(run.agent.err,
              "PramoService: doWrite - error - Connection reset by peer, Attempt 1\n"
              "PramoService: doWrite - error - Broken pipe, Attempt 2\n"
              "PramoService: doWrite - error - Broken pipe, Attempt 3\n"
              "PramoService: doWrite : Exhausted max write retries. Closing connection.\n");
    EXPECT_TRUE(
        run.agent.out.ends_with("PramoService: handleMessage() - Handshake successful\n"
                                "PramoService: Sending message\n"
                                "PramoService: Sending message\n"
                                "PramoService: Sending message\n"
                                "PramoService: Sending message\n"))
        << run.agent.out;
}

// A process of another user that reaches the port first is turned away unanswered; the
// listener goes on accepting and the target's own connection gets the job done.
TEST(ControlConversation, PeerOfAnotherUserIsRefusedAndTheTargetServed) {
    // The test is skipped without an effective uid of 0. The expected message names uid 65534 as
    // the intruder's user.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root: the intruding peer switches to user nobody";
    }
    const auto run = runJob(
        {{"-C", "-S", "-V"},
         after({"intruder:hello"},
               after(handshake, {"expect:start-profiling", "send:profiling-started", "drain"}))});
    EXPECT_EQ(run.agent.exitStatus, 0);
    // regex_match requires all of standard error to be this one refusal line. The peer's source
    // port varies, so it is matched as digits.
    EXPECT_TRUE(std::regex_match(
        run.agent.err,
        std::regex("PramoService: doAccept - Refused connection from 127\\.0\\.0\\.1:[0-9]+ of "
                   "user 65534; the target's user is " +
                   std::to_string(::geteuid()) + "\n")))
        << run.agent.err;
    // Present but empty, together with intruder-closed=yes: the refused peer got no bytes and saw
    // its connection closed.
    EXPECT_EQ(run.reportValue("intruder-reply"), "");
    EXPECT_EQ(run.reportValue("intruder-closed"), "yes");
    EXPECT_TRUE(run.agent.out.ends_with("PramoService: Profiling started\n")) << run.agent.out;
    EXPECT_EQ(run.reportValue("done"), "yes") << run.app.out;
}

// An application on a dual-stack IPv6 socket reaches the listener as a v4-mapped peer; its
// socket is found in the IPv6 table and the peer admitted.
TEST(ControlConversation, ApplicationOnADualStackSocketIsServed) {
    // Creating an AF_INET6 socket is the probe; if the descriptor is invalid, the test is skipped.
    if (!PramoService::Utils::FileDescriptor(::socket(AF_INET6, SOCK_STREAM, 0)).isValid()) {
        GTEST_SKIP() << "no IPv6 on this machine";
    }
    const auto run = runJob(
        {{"-C", "-S"},
         after({"ipv6"},
               after(handshake, {"expect:start-profiling", "send:profiling-started", "drain"}))});
    EXPECT_EQ(run.agent.exitStatus, 0);
    EXPECT_EQ(run.agent.out, "PramoService: Profiling started\n");
    EXPECT_EQ(run.agent.err, "");
    EXPECT_EQ(run.reportValue("done"), "yes") << run.app.out;
}

TEST(ControlConversation, OccupiedPortEndsTheJobBeforeAnySignal) {
    const PramoService::Utils::FileDescriptor blocker(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(9091);
    const int reuse = 1;  // earlier jobs may leave connections on 9091 in TIME_WAIT
    ::setsockopt(blocker.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    ASSERT_EQ(::bind(blocker.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(blocker.get(), 1), 0);
    const auto run = runJob({{"-C", "-S"}, {}, {{"STANDIN_SIGNAL_TIMEOUT", "2"}}});
    EXPECT_EQ(run.agent.exitStatus, 2);
    EXPECT_EQ(run.agent.err, "PramoService: bind: Address already in use\n");
    EXPECT_EQ(run.reportValue("signal"), "none");
}

TEST(ControlConversation, TargetGoneGivesTheSignalFailure) {
    // A process that has ended and been reaped: listed by the stand-in lister, gone for sigqueue.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const StandInTools tools(listingsShowing(gone));
    testkit::ChildProcess agent(
        {.arguments = targetCommand({PRAMOSERVICE_EXE, "-P", std::to_string(gone), "-C", "-S"}),
         .environment = {{"PATH", tools.searchPath()}}});
    const auto result = agent.finish();
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.err,
              "PramoService: Sending profiler signal to target failed: No such process\n");
    EXPECT_EQ(result.out, "");
}

TEST(ControlConversation, DynamicPortIsTheSignalledPort) {
    const auto run =
        runJob({{"-C", "-S", "-D", "-V"},
                after(handshake, {"expect:start-profiling", "send:profiling-started", "drain"})});
    EXPECT_EQ(run.agent.exitStatus, 0);
    const int port = std::stoi(run.reportValue("port"));
    EXPECT_GE(port, 49152);
    EXPECT_NE(run.agent.out.find("on port " + std::to_string(port) + "\n"), std::string::npos)
        << run.agent.out;
    EXPECT_TRUE(run.agent.out.ends_with("PramoService: Profiling started\n"));
}

}  // namespace
