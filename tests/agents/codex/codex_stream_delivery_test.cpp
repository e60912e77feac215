#include "agents/codex/codex_stream_delivery.h"
#include "event_log.h"
#include "qt_test_printers.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace CodexCLIService;
using C = CodexEvent;

namespace {

// The debug lines of everything delivered for `events`.
QStringList delivered(const QList<CodexEvent> &events, StreamingResultState &state, const QString &project = {})
{
    EventLog log;
    for (const CodexEvent &event : events)
        deliverCodexEvent(event, log.handler(), state, project);
    QStringList lines;
    for (const StreamingEvent &event : log.events())
        lines.append(event.debugText());
    return lines;
}

} // namespace

TEST(CodexDelivery, DeltasGoWhereTheMessagePhaseSays)
{
    StreamingResultState state;
    const QStringList lines = delivered(
        { { C::AgentMessageStarted{ u"c"_s, u"commentary"_s } }, { C::AgentMessageDelta{ u"c"_s, u"Looking"_s } },
            { C::AgentMessageStarted{ u"f"_s, u"Final_Answer"_s } }, { C::AgentMessageDelta{ u"f"_s, u"The "_s } },
            { C::AgentMessageStarted{ u"n"_s, std::nullopt } }, { C::AgentMessageDelta{ u"n"_s, u"unseen"_s } },
            { C::AgentMessageDelta{ u"unknown"_s, u"unseen"_s } } },
        state);
    EXPECT_EQ(lines, (QStringList{ uR"(["reasoningDelta","Looking"])"_s, uR"(["assistantDelta","The "])"_s }));
}

TEST(CodexDelivery, UnphasedMessagesAreHeldBackUntilTheyProveToBeNarration)
{
    StreamingResultState state;
    EXPECT_EQ(delivered({ { C::AgentMessage{ u" A "_s, std::nullopt } },
                            { C::AgentMessage{ u"B"_s, u"Final_Answer"_s } }, { C::CommandStarted{ QString() } },
                            { C::AgentMessage{ u"C"_s, std::nullopt } }, { C::CommandStarted{ u"ls"_s } },
                            { C::CommandOutput{ QString() } }, { C::AgentMessage{ u"D"_s, u"final_answer"_s } } },
                  state),
        (QStringList{ uR"(["reasoning","A"])"_s, uR"(["reasoning","B"])"_s, uR"(["reasoning","C"])"_s,
            uR"(["command","ls"])"_s, uR"(["assistantSnapshot","D"])"_s }));
    EXPECT_EQ(state.assistantText(), u"D"_s);

    EXPECT_EQ(
        delivered({ { C::AgentMessage{ u"E"_s, std::nullopt } }, { C::AgentMessage{ u"F"_s, std::nullopt } } }, state),
        QStringList{ uR"(["reasoning","E"])"_s });
    EXPECT_EQ(state.takeStagedAgentMessage(), u"F"_s) << "the run task decides what the last one was";
    EXPECT_EQ(state.takeStagedAgentMessage(), std::nullopt);
}

// The hosted route's messages never carry a phase: they stream as the answer, and one that turns
// out to be narration is not sent a second time.
TEST(CodexDelivery, AStreamingRunShowsUnphasedMessagesAsTheyCome)
{
    StreamingResultState state;
    state.setStreamsUnphasedMessages(true);
    EXPECT_EQ(
        delivered(
            { { C::AgentMessageStarted{ u"a"_s, std::nullopt } }, { C::AgentMessageDelta{ u"a"_s, u"Let me "_s } },
                { C::AgentMessageDelta{ u"a"_s, u"look"_s } }, { C::AgentMessage{ u"Let me look"_s, std::nullopt } },
                { C::CommandStarted{ u"ls"_s } }, { C::AgentMessage{ u"Unstreamed"_s, std::nullopt } },
                { C::AgentMessageStarted{ u"b"_s, std::nullopt } }, { C::AgentMessageDelta{ u"b"_s, u"Done"_s } },
                { C::AgentMessage{ u"Done"_s, std::nullopt } } },
            state),
        (QStringList{ uR"(["assistantDelta","Let me "])"_s, uR"(["assistantDelta","look"])"_s, uR"(["command","ls"])"_s,
            uR"(["reasoning","Unstreamed"])"_s, uR"(["assistantDelta","Done"])"_s }));
    EXPECT_TRUE(state.stagedAgentMessageWasStreamed());
    EXPECT_EQ(state.takeStagedAgentMessage(), u"Done"_s) << "the end of the turn makes it the answer";
    EXPECT_FALSE(state.stagedAgentMessageWasStreamed());
}

// A command item (which may wait for approval) says it runs until it ends: then its line gives way
// to the command that ran, or says it was denied.
TEST(CodexDelivery, ACommandItemRunsUntilItRanOrWasDeclined)
{
    StreamingResultState state;
    EXPECT_EQ(delivered({ { C::CommandStarted{ u"touch a"_s, u"c1"_s } },
                            { C::CommandOutput{ u"done"_s, u"c1"_s, u"touch a"_s, false } },
                            { C::CommandStarted{ u"rm -rf b"_s, u"c2"_s } },
                            { C::CommandOutput{ QString(), u"c2"_s, u"rm -rf b"_s, true } } },
                  state),
        (QStringList{ uR"(["jsonEvent","tool","Running touch a"])"_s, uR"(["jsonEvent","tool",""])"_s,
            uR"(["command","touch a"])"_s, uR"(["stdoutLine","done"])"_s,
            uR"(["jsonEvent","tool","Running rm -rf b"])"_s,
            uR"(["jsonEvent","tool","Permission denied: rm -rf b"])"_s }));
}

// A command item the server asks an approval for waits for it on its step, whether the item's
// start or the request comes first; an item nobody is asked about runs.
TEST(CodexDelivery, ACommandItemAskedAboutWaitsForApproval)
{
    AgentApprovalRequest started;
    started.summary = u"touch a"_s;
    started.itemID = u"c1"_s;
    AgentApprovalRequest early;
    early.summary = u"rm b"_s;
    early.itemID = u"c2"_s;
    StreamingResultState state;
    EXPECT_EQ(delivered({ { C::CommandStarted{ u"touch a"_s, u"c1"_s } }, { C::ApprovalRequest{ started } },
                            { C::ApprovalRequest{ early } }, { C::CommandStarted{ u"rm b"_s, u"c2"_s } },
                            { C::CommandStarted{ u"ls"_s, u"c3"_s } } },
                  state),
        (QStringList{ uR"(["jsonEvent","tool","Running touch a"])"_s,
            uR"(["jsonEvent","tool","Waiting for approval: touch a"])"_s, uR"(["approvalRequest","touch a"])"_s,
            uR"(["approvalRequest","rm b"])"_s, uR"(["jsonEvent","tool","Waiting for approval: rm b"])"_s,
            uR"(["jsonEvent","tool","Running ls"])"_s }));
}

TEST(CodexDelivery, OtherEventsMapOneToOne)
{
    AgentApprovalRequest request;
    request.summary = u"Run ls"_s;
    StreamingResultState state;
    EXPECT_EQ(delivered({ { C::Session{ u"T"_s } }, { C::ApprovalRequest{ request } }, { C::Reasoning{ u"think"_s } },
                            { C::ReasoningDelta{ QString() } },
                            { C::Milestone{ ClaudeCLIService::MilestoneKind::Tool, u"Search: x"_s } },
                            { C::RunError{ u"boom"_s } }, { C::Usage{} }, { C::Ignored{} } },
                  state),
        (QStringList{ uR"(["sessionID","T"])"_s, uR"(["approvalRequest","Run ls"])"_s, uR"(["reasoning","think"])"_s,
            uR"(["jsonEvent","tool","Search: x"])"_s, uR"(["failed","boom"])"_s }));
}

TEST(CodexDelivery, FileChangeSnapshotsTheFileFirst)
{
    const QString project = TestEnvironment::scratchHome() + u"/project"_s;
    TestEnvironment::writeFile(project + u"/src/a.txt"_s, "before\n");
    TestEnvironment::writeFile(project + u"/big.bin"_s, QByteArray(fileSnapshotByteLimit + 1, 'x'));
    const QString fifo = project + u"/pipe"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    StreamingResultState state;
    state.stageAgentMessage(u"narration"_s);
    EXPECT_EQ(
        delivered(
            { { C::FileChangeBegan{ { u"src/a.txt"_s, u"/elsewhere/missing.txt"_s, u"big.bin"_s, u"pipe"_s } } } },
            state, project),
        (QStringList{ uR"(["reasoning","narration"])"_s,
            uR"(["fileEditSnapshot","%1/src/a.txt",true,"before\n",false])"_s.arg(project),
            uR"(["jsonEvent","file","Editing %1/src/a.txt"])"_s.arg(project),
            uR"(["fileEditSnapshot","/elsewhere/missing.txt",false,null,false])"_s,
            uR"(["jsonEvent","file","Editing /elsewhere/missing.txt"])"_s,
            uR"(["fileEditSnapshot","%1/big.bin",true,null,true])"_s.arg(project),
            uR"(["jsonEvent","file","Editing %1/big.bin"])"_s.arg(project),
            uR"(["fileEditSnapshot","%1/pipe",true,null,false])"_s.arg(project),
            uR"(["jsonEvent","file","Editing %1/pipe"])"_s.arg(project) }));
}

TEST(CodexStderr, KeepsATailAndDropsCodexOwnNoise)
{
    StreamingResultState state;
    EventLog log;
    handleStderrLine(u"\x1b[2m2026-01-01T00:00:00Z\x1b[0m \x1b[33m WARN\x1b[0m \x1b[2mcodex_core::config\x1b[0m: x"_s,
        state, log.handler());
    handleStderrLine(u"Reading additional input from stdin..."_s, state, log.handler());
    handleStderrLine(u"\x1b[31mERROR\x1b[0m something broke"_s, state, log.handler());
    ASSERT_EQ(log.events().size(), 1);
    EXPECT_EQ(log.events().first().debugText(), uR"(["stderrLine","ERROR something broke"])"_s);
    EXPECT_EQ(state.stderrTail(), u"\nERROR something broke"_s);

    for (int i = 0; i < 300; ++i)
        handleStderrLine(u"line %1 of the log"_s.arg(i), state, {});
    EXPECT_LE(state.stderrTail().size(), StreamingResultState::stderrTailLength + 30);
    EXPECT_TRUE(state.stderrTail().endsWith(u"\nline 299 of the log"_s));
    EXPECT_FALSE(state.sawAuthFailure());
}

TEST(CodexStderr, SignInFailuresAreNotAnyFourOhOne)
{
    const struct {
        const char *line;
        bool authFailure;
    } cases[] = {
        { "unexpected status 401 Unauthorized: bad key", true },
        { "HTTP/1.1 401", true },
        { R"({"status":401,"message":"no"})", true },
        { "request failed with status code: 401", true },
        { "Error: Not logged in", true },
        { "Authentication failed for the provider", true },
        { "2026-01-01T08:27:19.401234Z INFO codex_core: turn started", false },
        { "request id: req_401_abc, took 401ms", false },
        { "thread 01a27df6-4011-7d10 line 401", false },
        { "status 4012 is not a thing", false },
    };
    for (const auto &test : cases) {
        EXPECT_EQ(isAuthFailureLine(QString::fromUtf8(test.line)), test.authFailure) << test.line;
        StreamingResultState state;
        handleStderrLine(QString::fromUtf8(test.line), state, {});
        EXPECT_EQ(state.sawAuthFailure(), test.authFailure) << test.line;
    }
}
