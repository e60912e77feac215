#include "agents/claude/claude_run_options.h"
#include "agents/claude/claude_streaming_run.h"
#include "agents/claude/detail/claude_process_runner.h"
#include "event_log.h"
#include "fake_claude.h"
#include "wait_until.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace ClaudeCLIService;

namespace {

using Behaviour = FakeClaude::Behaviour;

const QString prompt = u"fix Bob's bug"_s;
const QString systemPrompt = u"ASK FIRST"_s;
const QString tool = u"mcp__corvane_permissions__approval_prompt"_s;
const QString answer = u"Hello from the fake."_s;

const QStringList partial{ u"--verbose"_s, u"-p"_s, u"--output-format"_s, u"stream-json"_s,
    u"--include-partial-messages"_s };
const QStringList streamJson{ u"--verbose"_s, u"-p"_s, u"--output-format"_s, u"stream-json"_s };
const QStringList text{ u"--verbose"_s, u"-p"_s, u"--output-format"_s, u"text"_s };
const QStringList resumed{ u"--resume"_s, u"S1"_s };
const QStringList bridge{ u"--permission-prompt-tool"_s, tool, u"--mcp-config"_s, u"<config>"_s };
const QStringList legacy{ u"--append-system-prompt"_s, systemPrompt };
const QStringList askMode{ u"--permission-mode"_s, u"default"_s };

class StreamingRunTest : public testing::Test
{
protected:
    void SetUp() override
    {
        forgetProbeResults();
        setPermissionBridgeExecutablePath(TestEnvironment::binaryDir() + u"/src/app/corvane"_s);
    }
    void TearDown() override
    {
        setPermissionBridgeExecutablePath(std::nullopt);
        forgetProbeResults();
    }

    StreamingRunRequest request(
        ToolPermissionMode mode, std::optional<QString> session, std::optional<QString> bridgeSession = u"B1"_s) const
    {
        StreamingRunRequest request;
        request.prompt = prompt;
        request.sessionID = std::move(session);
        request.projectPath = TestEnvironment::scratchHome();
        request.options.permissionMode = mode;
        request.options.appendSystemPrompt = systemPrompt;
        request.options.permissionBridgeSessionID = std::move(bridgeSession);
        return request;
    }

    static QStringList bridgeModes(const EventLog &log)
    {
        QStringList modes;
        for (const auto &changed : log.all<StreamingEvent::PermissionBridgeModeChanged>())
            modes.append(rawValue(changed.mode));
        return modes;
    }

    // The attempts with the configuration file's path replaced by <config>; every file named is
    // gone, each attempt's command event shows exactly its arguments, and each read the prompt
    // from its standard input.
    static QList<QStringList> checkedAttempts(const FakeClaude &claude, const EventLog &log)
    {
        const QList<StreamingEvent::Command> commands = log.all<StreamingEvent::Command>();
        QList<QStringList> attempts = claude.attempts();
        EXPECT_EQ(commands.size(), attempts.size());
        for (qsizetype n = 0; n < attempts.size(); ++n) {
            if (n < commands.size()) {
                EXPECT_EQ(commands[n].text, commandDisplayText(claude.executable(), attempts[n]));
            }
            EXPECT_EQ(claude.standardInput(int(n)), prompt.toUtf8()) << "attempt " << n;
            QStringList &arguments = attempts[n];
            const qsizetype at = arguments.indexOf(u"--mcp-config"_s);
            if (at < 0)
                continue;
            EXPECT_FALSE(QFile::exists(arguments[at + 1])) << "attempt " << n << " left its configuration file";
            const QJsonObject servers = claude.mcpConfig(int(n)).value("mcpServers"_L1).toObject();
            EXPECT_EQ(
                servers.value("corvane_permissions"_L1)["env"_L1]["CORVANE_PERMISSION_BRIDGE_SESSION_ID"_L1], u"B1"_s);
            arguments[at + 1] = u"<config>"_s;
        }
        return attempts;
    }
};

struct RetryCase {
    const char *name;
    Behaviour behaviour;
    ToolPermissionMode mode;
    std::optional<QString> sessionID;
    std::optional<QString> bridgeSessionID;
    QList<QStringList> attempts;
    QStringList bridgeModes;
    bool sessionReset = false;
};

void PrintTo(const RetryCase &c, std::ostream *out)
{
    *out << c.name;
}

class StreamingRunRetries : public StreamingRunTest, public testing::WithParamInterface<RetryCase>
{
};

} // namespace

TEST_P(StreamingRunRetries, RetriesWithTheFlagsTheCliTakes)
{
    const RetryCase &c = GetParam();
    const FakeClaude claude(c.behaviour);
    EventLog log;
    const auto result
        = sendMessageStreaming(request(c.mode, c.sessionID, c.bridgeSessionID), log.handler(), claude.location());

    ASSERT_TRUE(result) << userMessage(result.error()).toStdString();
    EXPECT_EQ(*result, answer);
    EXPECT_EQ(checkedAttempts(claude, log), c.attempts);
    EXPECT_EQ(bridgeModes(log), c.bridgeModes);
    const auto milestones = log.all<StreamingEvent::JsonEvent>();
    EXPECT_EQ(std::any_of(milestones.cbegin(), milestones.cend(),
                  [](const auto &milestone) { return milestone.kind == MilestoneKind::SessionReset; }),
        c.sessionReset);
    const auto events = log.events();
    ASSERT_GE(events.size(), 2);
    EXPECT_TRUE(events[events.size() - 2].as<StreamingEvent::Completed>());
    ASSERT_TRUE(events.last().as<StreamingEvent::ResultText>());
    EXPECT_EQ(events.last().as<StreamingEvent::ResultText>()->text, answer);
    // An attempt that ended in an error result said so; the one that answered did not.
    const auto lastAttempt = std::find_if(events.crbegin(), events.crend(),
        [](const StreamingEvent &event) { return event.as<StreamingEvent::Command>(); });
    EXPECT_TRUE(std::none_of(
        events.crbegin(), lastAttempt, [](const StreamingEvent &event) { return event.as<StreamingEvent::Failed>(); }));
}

INSTANTIATE_TEST_SUITE_P(Claude, StreamingRunRetries,
    testing::Values(RetryCase{ "AskRunsThroughTheBridge", Behaviour::Succeeds, ToolPermissionMode::Ask, std::nullopt,
                        u"B1"_s, { partial + bridge + askMode }, { u"nativeMCP"_s } },
        RetryCase{ "PartialMessagesRejectedKeepsResume", Behaviour::RejectsPartialMessages, ToolPermissionMode::Ask,
            u"S1"_s, u"B1"_s, { partial + resumed + bridge + askMode, streamJson + resumed + bridge + askMode },
            { u"nativeMCP"_s } },
        RetryCase{ "StreamJsonRejectedFallsBackToText", Behaviour::RejectsStreamJson, ToolPermissionMode::Auto,
            std::nullopt, u"B1"_s,
            { partial + bridge + QStringList{ u"--permission-mode"_s, u"auto"_s },
                text + bridge + QStringList{ u"--permission-mode"_s, u"auto"_s } },
            { u"nativeMCP"_s } },
        RetryCase{ "BridgeRejectedAsksInTheConversation", Behaviour::RejectsBridge, ToolPermissionMode::Ask, u"S1"_s,
            u"B1"_s, { partial + resumed + bridge + askMode, partial + resumed + legacy + askMode },
            { u"nativeMCP"_s, u"legacyPrompt"_s } },
        RetryCase{ "BridgeThenPartialMessagesRejected", Behaviour::RejectsBridgeAndPartialMessages,
            ToolPermissionMode::Ask, std::nullopt, u"B1"_s,
            { partial + bridge + askMode, partial + legacy + askMode, streamJson + legacy + askMode },
            { u"nativeMCP"_s, u"legacyPrompt"_s } },
        RetryCase{ "InvalidThinkingSignatureStartsAFreshSession", Behaviour::ThinkingSignatureOnResume,
            ToolPermissionMode::Plan, u"S1"_s, u"B1"_s,
            { partial + resumed + bridge + QStringList{ u"--permission-mode"_s, u"plan"_s },
                partial + bridge + QStringList{ u"--permission-mode"_s, u"plan"_s } },
            { u"nativeMCP"_s }, true },
        RetryCase{ "BlankBridgeSessionAsksInTheConversation", Behaviour::Succeeds, ToolPermissionMode::Ask,
            std::nullopt, u" \n"_s, { partial + legacy + askMode }, { u"legacyPrompt"_s } },
        RetryCase{ "CliWithoutThePromptToolAsksInTheConversation", Behaviour::PromptToolUnknown,
            ToolPermissionMode::Ask, std::nullopt, u"B1"_s, { partial + legacy + askMode }, { u"legacyPrompt"_s } },
        RetryCase{ "FullAccessNeedsNoBridge", Behaviour::Succeeds, ToolPermissionMode::FullAccess, std::nullopt,
            u"B1"_s,
            { partial + QStringList{ u"--add-dir"_s, u"/"_s } + legacy
                + QStringList{ u"--permission-mode"_s, u"bypassPermissions"_s, u"--dangerously-skip-permissions"_s } },
            {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StreamingRunTest, FailuresAreClassifiedAfterAFailedEvent)
{
    struct Case {
        Behaviour behaviour;
        AgentCLIError expected;
    };
    const QList<Case> cases{
        { Behaviour::NotLoggedIn,
            AgentCLIError::notLoggedIn(AgentCLI::Claude, u"Not logged in · Please run /login"_s) },
        { Behaviour::ExitsWithStatus2, AgentCLIError::commandFailed(AgentCLI::Claude, u"CLI exited with status 2"_s) },
        // Half an answer never explains how a run ended.
        { Behaviour::DiesMidAnswer,
            AgentCLIError::commandFailed(
                AgentCLI::Claude, u"Claude CLI stopped unexpectedly: ended by signal 9 (SIGKILL)."_s) },
        { Behaviour::Exits3MidAnswer,
            AgentCLIError::commandFailed(AgentCLI::Claude, u"Claude CLI stopped unexpectedly with exit status 3."_s) },
    };
    for (const Case &c : cases) {
        forgetProbeResults();
        const FakeClaude claude(c.behaviour, u"claude-"_s + QString::number(int(c.behaviour)));
        EventLog log;
        const auto result
            = sendMessageStreaming(request(ToolPermissionMode::Plan, std::nullopt), log.handler(), claude.location());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.expected);
        const QList<StreamingEvent> events = log.events();
        ASSERT_FALSE(events.isEmpty());
        const auto *failed = events.last().as<StreamingEvent::Failed>();
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->reason, c.expected.detail);
        EXPECT_EQ(claude.attempts().size(), 1) << "no retry";
    }
}

TEST_F(StreamingRunTest, AnAnswerWithBytesThatAreNotUtf8IsKept)
{
    const FakeClaude claude(Behaviour::InvalidUtf8Answer);
    EventLog log;
    const auto result
        = sendMessageStreaming(request(ToolPermissionMode::Plan, std::nullopt), log.handler(), claude.location());
    ASSERT_TRUE(result) << userMessage(result.error()).toStdString();
    EXPECT_EQ(*result, u"caf\uFFFD au lait"_s);
    ASSERT_TRUE(log.events().last().as<StreamingEvent::ResultText>());
    EXPECT_EQ(log.events().last().as<StreamingEvent::ResultText>()->text, u"caf\uFFFD au lait"_s);
}

TEST_F(StreamingRunTest, MissingClaudeFailsBeforeAnyEvent)
{
    QProcessEnvironment empty;
    empty.insert(u"PATH"_s, TestEnvironment::scratchHome() + u"/nothing-here"_s);
    EventLog log;
    const auto result = sendMessageStreaming(
        request(ToolPermissionMode::Ask, std::nullopt), log.handler(), { TestEnvironment::scratchHome(), empty });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), AgentCLIError::binaryNotFound(AgentCLI::Claude));
    EXPECT_TRUE(log.events().isEmpty());
}

TEST_F(StreamingRunTest, StoppedAttemptIsNotRetried)
{
    const FakeClaude claude(Behaviour::RejectsPartialMessagesSlowly);
    EventLog log;
    StreamingRunRequest stopped = request(ToolPermissionMode::Plan, std::nullopt);
    auto run = std::async(
        std::launch::async, [&] { return sendMessageStreaming(stopped, log.handler(), claude.location()); });
    // Stopped after it turned the flag down: a retry would start the run again.
    ASSERT_TRUE(
        waitUntil([&] { return isProcessRunning(stopped.runID) && log.has<StreamingEvent::StderrLine>(); }, 20s));
    terminateProcess(stopped.runID);
    ASSERT_EQ(run.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(run.get());
    EXPECT_EQ(claude.attempts().size(), 1);
    EXPECT_TRUE(log.events().last().as<StreamingEvent::Failed>());
}

TEST(ClaudeCommandDisplay, QuotesEveryPartForAShell)
{
    EXPECT_EQ(commandDisplayText(u"/opt/claude"_s, { u"-p"_s, u"it's \"here\""_s, u""_s }),
        uR"('/opt/claude' '-p' 'it'\''s "here"' '')"_s);
    EXPECT_EQ(combinedFailureText(u"a"_s, u"b"_s), u"a\nb"_s);
    EXPECT_EQ(combinedFailureText(u""_s, u"b"_s), u"b"_s);
    EXPECT_EQ(combinedFailureText(u"a"_s, u""_s), u"a"_s);
}
