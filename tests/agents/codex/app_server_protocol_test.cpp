#include "agents/codex/detail/app_server_protocol.h"
#include "agents/codex/detail/app_server_run.h"
#include "json_literal.h"
#include "qt_test_printers.h"

#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace CodexCLIService;
using E = CodexEvent;

namespace {

// The lines a run writes, instead of a child's standard input.
class Wire
{
public:
    AppServerRun::Channel channel()
    {
        return { .writeLine = [this](const QByteArray &line) -> std::expected<void, QString> {
                    const QMutexLocker locker(&m_lock);
                    if (m_failingWrites > 0) {
                        --m_failingWrites;
                        return std::unexpected(u"The program no longer reads its input."_s);
                    }
                    EXPECT_TRUE(line.endsWith('\n') && line.count('\n') == 1) << line.constData();
                    m_lines.append(QJsonDocument::fromJson(line).object());
                    return {};
                },
            .terminate = [this] { ++m_terminated; } };
    }
    QList<QJsonObject> take()
    {
        const QMutexLocker locker(&m_lock);
        return std::exchange(m_lines, {});
    }
    void failNextWrites(int count) { m_failingWrites = count; }
    int terminated() const { return m_terminated; }

private:
    QMutex m_lock;
    QList<QJsonObject> m_lines;
    int m_failingWrites = 0;
    int m_terminated = 0;
};

class Events
{
public:
    CodexEventHandler handler()
    {
        return [this](const CodexEvent &event) { m_events.append(event); };
    }
    QList<CodexEvent> take() { return std::exchange(m_events, {}); }

private:
    QList<CodexEvent> m_events;
};

QJsonObject steerLine(qint64 id, const char *turn, const char *text, const char *clientID)
{
    return { { "id"_L1, id }, { "method"_L1, u"turn/steer"_s },
        { "params"_L1,
            QJsonObject{ { "threadId"_L1, u"T"_s }, { "expectedTurnId"_L1, QString::fromUtf8(turn) },
                { "clientUserMessageId"_L1, QString::fromUtf8(clientID) },
                { "input"_L1,
                    QJsonArray{ QJsonObject{ { "type"_L1, u"text"_s }, { "text"_L1, QString::fromUtf8(text) },
                        { "text_elements"_L1, QJsonArray() } } } } } } };
}

// A run whose dispatcher is fed lines by the test.
class Dispatch : public testing::Test
{
protected:
    Dispatch()
        : run(wire.channel(), events.handler())
    {
        turn.prompt = u"do it"_s;
        turn.projectPath = u"/work/app"_s;
        turn.runID = QUuid(u"{6f1c7a3e-0000-4000-8000-00000000abcd}"_s);
    }

    bool feed(const char *line) { return handleAppServerMessage(line, events.handler(), cells, run, turn); }

    Wire wire;
    Events events;
    AppServerRun run;
    AppServerTurn turn;
    AppServerRunCells cells;
};

} // namespace

TEST_F(Dispatch, HandshakeStartsTheThreadAndTheTurn)
{
    turn.model = u"gpt-5.5"_s;
    turn.effort = u""_s;
    turn.permissionMode = ToolPermissionMode::Auto;
    EXPECT_FALSE(feed(R"({"id":1,"result":{"userAgent":"x"}})"));
    const QList<QJsonObject> handshake = wire.take();
    ASSERT_EQ(handshake.size(), 2);
    EXPECT_EQ(handshake[0], jsonObject(R"({"method":"initialized"})"));
    EXPECT_EQ(handshake[1], jsonObject(R"({"id":2,"method":"thread/start","params":{"cwd":"/work/app",
        "approvalPolicy":"on-request","sandbox":"workspace-write","model":"gpt-5.5"}})"));

    EXPECT_FALSE(feed(R"({"id":2,"result":{"thread":{"id":"T"}}})"));
    EXPECT_EQ(events.take(), QList<CodexEvent>{ { E::Session{ u"T"_s } } });
    EXPECT_EQ(cells.routing.mainThreadID, u"T"_s);
    EXPECT_EQ(wire.take(), QList<QJsonObject>{ jsonObject(R"({"id":3,"method":"turn/start","params":{"threadId":"T",
        "clientUserMessageId":"6F1C7A3E-0000-4000-8000-00000000ABCD",
        "input":[{"type":"text","text":"do it","text_elements":[]}],"cwd":"/work/app",
        "approvalPolicy":"on-request","model":"gpt-5.5"}})") });

    // A string id of decimal digits is the same id.
    EXPECT_FALSE(feed(R"({"id":"3","result":{"turn":{"id":"U","status":"inProgress"}}})"));
    EXPECT_EQ(run.turnID(), u"U"_s);
    EXPECT_FALSE(cells.completed);
    EXPECT_TRUE(
        feed(R"({"method":"turn/completed","params":{"threadId":"T","turn":{"id":"U","status":"completed"}}})"));
    EXPECT_TRUE(cells.completed);
    EXPECT_FALSE(cells.protocolError);
    EXPECT_FALSE(run.acceptsSteering());
}

TEST_F(Dispatch, ResumeAsksForTheThreadInAskMode)
{
    turn.resumeThreadID = u"old"_s;
    feed(R"({"id":1,"result":{}})");
    const QList<QJsonObject> handshake = wire.take();
    ASSERT_EQ(handshake.size(), 2);
    EXPECT_EQ(handshake[1], jsonObject(R"({"id":2,"method":"thread/resume","params":{"cwd":"/work/app",
        "approvalPolicy":"on-request","sandbox":"read-only","threadId":"old"}})"));
    feed(R"({"id":2,"result":{"thread":{"id":"old"}}})");
    EXPECT_TRUE(run.setThreadID(u"new"_s)) << "only a different id is news";
    EXPECT_FALSE(run.setThreadID(u" new "_s));
}

TEST_F(Dispatch, PermissionModesMapToPolicyAndSandbox)
{
    const struct {
        ToolPermissionMode mode;
        const char *policy;
        const char *sandbox;
    } cases[] = { { ToolPermissionMode::Ask, "on-request", "read-only" },
        { ToolPermissionMode::Auto, "on-request", "workspace-write" },
        { ToolPermissionMode::FullAccess, "never", "danger-full-access" },
        { ToolPermissionMode::Plan, "never", "read-only" } };
    for (const auto &test : cases) {
        turn.permissionMode = test.mode;
        const QJsonObject params = threadRequestParams(turn);
        EXPECT_EQ(params.value("approvalPolicy"_L1).toString(), QString::fromUtf8(test.policy));
        EXPECT_EQ(params.value("sandbox"_L1).toString(), QString::fromUtf8(test.sandbox));
        EXPECT_FALSE(turnStartParams(turn, u"T"_s).contains("sandbox"_L1));
    }
}

TEST_F(Dispatch, FailuresEndTheTurnWithTheirText)
{
    const struct {
        const char *line;
        const char *error;
    } cases[] = {
        { R"({"id":1,"error":{"code":-32600}})", "Codex app-server request failed." },
        { R"({"id":1,"error":{"message":"Not initialized"}})", "Not initialized" },
        { R"({"id":2,"result":{"thread":{"id":""}}})", "Codex app server did not return a thread ID." },
        { R"({"id":3,"result":{"turn":{}}})", "Codex app server did not return a turn ID." },
        { R"({"method":"error","params":{"willRetry":false}})", "Codex turn failed." },
        { R"({"method":"turn/completed","params":{"threadId":"T","turn":{"status":"failed","error":{"message":"401"}}}})",
            "401" },
        { R"({"method":"turn/completed","params":{"threadId":"T","turn":{"status":"interrupted"}}})",
            "Codex turn was interrupted." },
    };
    cells.routing.mainThreadID = u"T"_s;
    for (const auto &test : cases) {
        cells.protocolError.reset();
        EXPECT_TRUE(feed(test.line)) << test.line;
        EXPECT_EQ(cells.protocolError, QString::fromUtf8(test.error)) << test.line;
    }
}

TEST_F(Dispatch, NotificationsThatDoNotEndTheTurn)
{
    cells.routing.mainThreadID = u"T"_s;
    EXPECT_FALSE(feed("not json"));
    EXPECT_FALSE(feed(R"([1,2])"));
    EXPECT_FALSE(feed(R"({"id":77,"result":{}})"));
    EXPECT_FALSE(feed(R"({"method":"error","params":{"willRetry":true,"error":{"message":"retrying"}}})"));
    EXPECT_FALSE(feed(R"({"method":"turn/completed","params":{"threadId":"sub-1234567890","turn":{}}})"));
    EXPECT_FALSE(feed(R"({"method":"item/completed","params":{"item":{"type":"agentMessage","text":"lost"}}})"))
        << "an item without a thread id belongs to no known thread";
    EXPECT_FALSE(feed(R"({"method":"turn/started","params":{"threadId":"T","turn":{"id":"U"}}})"));
    EXPECT_EQ(run.turnID(), u"U"_s);
    const QList<CodexEvent> subagent{ { E::Milestone{
        ClaudeCLIService::MilestoneKind::Subagent, u"Subagent Agent sub-1234: completed"_s } } };
    EXPECT_EQ(events.take(), subagent);
    EXPECT_FALSE(cells.protocolError);
    EXPECT_FALSE(cells.completed);
}

TEST_F(Dispatch, ApprovalRequestsWaitForTheirAnswer)
{
    cells.routing.mainThreadID = u"T"_s;
    feed(R"({"method":"item/started","params":{"threadId":"T","item":{"type":"fileChange","id":"i1",
        "changes":[{"path":"new.txt","kind":{"type":"add"},"diff":"hi\n"}]}}})");
    EXPECT_EQ(events.take(), QList<CodexEvent>{ { E::FileChangeBegan{ { u"new.txt"_s } } } });
    EXPECT_FALSE(
        feed(R"({"id":0,"method":"item/fileChange/requestApproval","params":{"threadId":"T","itemId":"i1"}})"));
    const QList<CodexEvent> asked = events.take();
    ASSERT_EQ(asked.size(), 1);
    const auto *approval = asked.first().as<E::ApprovalRequest>();
    ASSERT_TRUE(approval);
    EXPECT_EQ(approval->request.summary, u"Edit new.txt"_s);
    EXPECT_TRUE(approval->request.detailJSON->contains(u"*** Add File: new.txt"_s));

    run.answerApproval(approval->request.id, AgentApprovalChoice::AllowOnce);
    run.answerApproval(approval->request.id, AgentApprovalChoice::Deny);
    EXPECT_EQ(wire.take(), QList<QJsonObject>{ jsonObject(R"({"id":0,"result":{"decision":"accept"}})") })
        << "a second answer writes nothing";

    EXPECT_FALSE(feed(R"({"id":"r-9","method":"item/tool/requestUserInput","params":{}})"));
    EXPECT_EQ(wire.take(), QList<QJsonObject>{ jsonObject(R"({"id":"r-9","error":{"code":-32601,
        "message":"Corvane does not support the Codex server request `item/tool/requestUserInput` yet."}})") });
    EXPECT_FALSE(cells.protocolError);
}

TEST(RequestID, NumbersAndDecimalStrings)
{
    EXPECT_EQ(requestID(QJsonValue(3)), 3);
    EXPECT_EQ(requestID(QJsonValue(u"+3"_s)), 3);
    EXPECT_EQ(requestID(QJsonValue(u"-12"_s)), -12);
    EXPECT_EQ(requestID(QJsonValue(u"9223372036854775807"_s)), std::numeric_limits<qint64>::max());
    for (const QString &text : { u"9223372036854775808"_s, u"3a"_s, u" 3"_s, u"+-3"_s, u""_s, u"+"_s })
        EXPECT_FALSE(requestID(QJsonValue(text))) << qPrintable(text);
    EXPECT_FALSE(requestID(QJsonValue(QJsonValue::Null)));
}

TEST(AppServerRun, SteeringWaitsForTheTurnAndCarriesItsId)
{
    Wire wire;
    Events events;
    AppServerRun run(wire.channel(), events.handler());
    EXPECT_TRUE(run.steer(u"first"_s, u"S1"_s));
    EXPECT_TRUE(run.setThreadID(u"T"_s));
    EXPECT_TRUE(run.steer(u"second"_s, u"S2"_s));
    EXPECT_TRUE(wire.take().isEmpty()) << "queued until the turn is known";

    run.setTurnID(u"U"_s);
    const QList<QJsonObject> flushed{ steerLine(1000, "U", "first", "S1"), steerLine(1001, "U", "second", "S2") };
    EXPECT_EQ(wire.take(), flushed);
    EXPECT_TRUE(run.steer(u"third"_s, u"S3"_s));
    EXPECT_EQ(wire.take(), QList<QJsonObject>{ steerLine(1002, "U", "third", "S3") });

    EXPECT_TRUE(run.handleSteerResponse(1000, std::nullopt));
    EXPECT_TRUE(run.handleSteerResponse(1001, u"expected turn mismatch"_s));
    EXPECT_FALSE(run.handleSteerResponse(1001, std::nullopt)) << "answered already";
    EXPECT_FALSE(run.handleSteerResponse(3, std::nullopt));
    EXPECT_EQ(
        events.take(), QList<CodexEvent>{ { E::RunError{ u"Codex steering failed: expected turn mismatch"_s } } });

    run.closeSteering();
    EXPECT_FALSE(run.steer(u"late"_s, u"S4"_s));
    EXPECT_TRUE(wire.take().isEmpty());
}

TEST(AppServerRun, AQueuedSteerThatCannotBeWrittenDropsTheRest)
{
    Wire wire;
    Events events;
    AppServerRun run(wire.channel(), events.handler());
    run.steer(u"one"_s, u"S1"_s);
    run.steer(u"two"_s, u"S2"_s);
    run.setThreadID(u"T"_s);
    wire.failNextWrites(1);
    run.setTurnID(u"U"_s);
    EXPECT_TRUE(wire.take().isEmpty());
    EXPECT_EQ(events.take(),
        QList<CodexEvent>{
            { E::RunError{ u"Could not send steering input to Codex: The program no longer reads its input."_s } } });

    wire.failNextWrites(1);
    EXPECT_FALSE(run.steer(u"three"_s, u"S3"_s));
    EXPECT_EQ(events.take().size(), 1);
}

TEST(AppServerRun, StopDeclinesApprovalsInterruptsTheTurnAndTerminates)
{
    for (const bool turnKnown : { false, true }) {
        Wire wire;
        Events events;
        AppServerRun run(wire.channel(), events.handler());
        if (turnKnown) {
            run.setThreadID(u"T"_s);
            run.setTurnID(u"U"_s);
        }
        AgentApprovalRequest request;
        request.id = { qint64(4) };
        request.availableDecisions = { u"accept"_s, u"cancel"_s };
        run.addPendingApproval(request);
        if (!turnKnown)
            run.steer(u"queued"_s, u"S1"_s);
        run.interrupt();

        QList<QJsonObject> expected{ jsonObject(R"({"id":4,"result":{"decision":"decline"}})") };
        if (turnKnown)
            expected.append(
                jsonObject(R"({"id":1000,"method":"turn/interrupt","params":{"threadId":"T","turnId":"U"}})"));
        EXPECT_EQ(wire.take(), expected);
        EXPECT_EQ(wire.terminated(), 1);
        EXPECT_FALSE(run.steer(u"after"_s, u"S2"_s));
        EXPECT_TRUE(run.pendingApprovalIDs().isEmpty());
    }
}
