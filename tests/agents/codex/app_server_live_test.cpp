#include "agents/codex/app_server_runner.h"
#include "agents/codex/codex_stream_delivery.h"
#include "event_log.h"
#include "json_literal.h"
#include "peers_test_support.h"
#include "qt_test_printers.h"
#include "storage/thread_listing.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;
using namespace CodexCLIService;
using E = StreamingEvent;

// Whole turns of the real, pinned `codex app-server` through runWithAppServer against the loopback
// Responses mock. The server is started through a small wrapper that keeps a copy of every line
// written to its standard input and the id of its process group.

namespace {

QJsonObject message(const char *phase, const QString &text, int delayMs = 0)
{
    QJsonObject reply{ { "output"_L1,
        QJsonArray{ QJsonObject{ { "type"_L1, u"message"_s }, { "phase"_L1, QString::fromUtf8(phase) },
            { "content"_L1, QJsonArray{ QJsonObject{ { "type"_L1, u"output_text"_s }, { "text"_L1, text } } } } } } } };
    if (delayMs > 0)
        reply.insert("delay_ms"_L1, delayMs);
    return reply;
}

// One run on a thread of its own, its events collected as the run task would see them.
class LiveRun
{
public:
    LiveRun(AppServerRunRequest request)
        : m_request(std::move(request))
    { }
    ~LiveRun() { wait(); }

    void start()
    {
        m_thread = std::thread([this] {
            const QString project = m_request.turn.projectPath;
            m_result = runWithAppServer(
                m_request,
                [this, project](const CodexEvent &event) { deliverCodexEvent(event, log.handler(), state, project); },
                [this](const QString &line) { handleStderrLine(line, state, log.handler()); });
            m_done = true;
        });
    }
    // Waits for the run to end and returns its result.
    std::expected<AppServerRunResult, AgentCLIError> wait()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_result.value_or(std::unexpected(AgentCLIError::commandFailed(AgentCLI::Codex, u"not run"_s)));
    }
    bool done() const { return m_done; }

    template <typename Case> QList<Case> all() const { return log.all<Case>(); }
    QString debugText() const
    {
        QStringList lines;
        for (const StreamingEvent &event : log.events())
            lines.append(event.debugText());
        return lines.join(u'\n');
    }

    EventLog log;
    StreamingResultState state;

private:
    AppServerRunRequest m_request;
    std::thread m_thread;
    std::optional<std::expected<AppServerRunResult, AgentCLIError>> m_result;
    std::atomic<bool> m_done = false;
};

class AppServerLive : public AgentCliTest
{
protected:
    AppServerLive()
        : AgentCliTest(AgentCli::Codex, MockServer::Api::OpenAi)
    { }

    // A wrapper around the pinned codex that logs its standard input to <folder>/stdin.jsonl and
    // its process group to <folder>/pgid. The logging tee outlives a stop (it ignores SIGTERM and
    // ends with its input), so the log holds every line written up to the stop.
    QString wrapper(const QString &name)
    {
        const QString folder = TestEnvironment::scratchHome() + u"/wire/"_s + name;
        QDir().mkpath(folder);
        const QString path = TestEnvironment::writeFile(folder + u"/codex"_s,
            u"#!/bin/sh\necho $$ > '%1/pgid'\n(trap '' TERM; exec tee -p -a '%1/stdin.jsonl') | '%2' \"$@\"\n"_s
                .arg(folder, m_program)
                .toUtf8());
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }

    static QList<QJsonObject> written(const QString &wrapperPath)
    {
        return CliRunner::readJsonLines(QFileInfo(wrapperPath).absolutePath() + u"/stdin.jsonl"_s);
    }

    static qint64 processGroup(const QString &wrapperPath)
    {
        QFile file(QFileInfo(wrapperPath).absolutePath() + u"/pgid"_s);
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
    }

    static std::optional<QJsonObject> firstWithMethod(const QList<QJsonObject> &lines, const QString &method)
    {
        for (const QJsonObject &line : lines) {
            if (line.value("method"_L1).toString() == method)
                return line;
        }
        return std::nullopt;
    }

    AppServerRunRequest request(const QString &executable, const QString &prompt, ToolPermissionMode mode,
        const std::optional<QString> &resume = std::nullopt)
    {
        AppServerRunRequest request;
        request.executable = executable;
        request.turn.prompt = prompt;
        request.turn.resumeThreadID = resume;
        request.turn.projectPath = m_work;
        request.turn.permissionMode = mode;
        request.turn.runID = QUuid::createUuid();
        const QProcessEnvironment environment = CliEnvironment::codex(m_folders, *m_mock);
        for (const QString &name : environment.keys())
            request.environmentOverrides.insert(name, environment.value(name));
        return request;
    }
};

} // namespace

TEST_F(AppServerLive, NewThreadStreamsTheAnswerAndASecondTurnResumesIt)
{
    const QString first = u"The first answer, streamed in several pieces."_s;
    ASSERT_TRUE(startMock({ .scenario = u"script"_s,
        .script = { { "prompts"_L1,
            QJsonArray{ QJsonObject{ { "contains"_L1, u"first question"_s },
                            { "replies"_L1, QJsonArray{ message("final_answer", first) } } },
                QJsonObject{ { "contains"_L1, u"second question"_s },
                    { "replies"_L1, QJsonArray{ message("final_answer", u"The second answer."_s) } } } } } },
        .arguments = { u"--chunk"_s, u"8"_s } }));

    const QString codex = wrapper(u"first"_s);
    LiveRun run(request(codex, u"first question"_s, ToolPermissionMode::FullAccess));
    run.start();
    const auto result = run.wait();
    ASSERT_TRUE(result) << userMessage(result.error()).toStdString();
    EXPECT_TRUE(result->succeeded()) << result->protocolError.value_or(QString()).toStdString();

    const QList<E::SessionID> sessions = run.all<E::SessionID>();
    ASSERT_EQ(sessions.size(), 1) << run.debugText().toStdString();
    const QString threadID = sessions.first().id;
    QString streamed;
    for (const E::AssistantDelta &delta : run.all<E::AssistantDelta>())
        streamed += delta.text;
    EXPECT_GT(run.all<E::AssistantDelta>().size(), 1) << run.debugText().toStdString();
    EXPECT_EQ(streamed, first);
    EXPECT_EQ(run.state.assistantText(), first);
    EXPECT_FALSE(run.all<E::Failed>().size());
    const auto start = firstWithMethod(written(codex), u"thread/start"_s);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->value("params"_L1).toObject().value("cwd"_L1).toString(), m_work);

    const QString resumingCodex = wrapper(u"second"_s);
    LiveRun second(request(resumingCodex, u"second question"_s, ToolPermissionMode::FullAccess, threadID));
    second.start();
    const auto resumed = second.wait();
    ASSERT_TRUE(resumed && resumed->succeeded()) << second.debugText().toStdString();
    EXPECT_EQ(second.state.assistantText(), u"The second answer."_s);
    ASSERT_EQ(second.all<E::SessionID>().size(), 1);
    EXPECT_EQ(second.all<E::SessionID>().first().id, threadID) << "the same thread";
    const auto resume = firstWithMethod(written(resumingCodex), u"thread/resume"_s);
    ASSERT_TRUE(resume);
    EXPECT_EQ(resume->value("params"_L1).toObject().value("threadId"_L1).toString(), threadID);
    EXPECT_FALSE(firstWithMethod(written(resumingCodex), u"thread/start"_s));

    // The thread is one Codex thread of the project in the thread list, holding both turns.
    std::optional<ClaudeThreadSummary> listed;
    for (const ClaudeThreadFolder &folder : ClaudeStorageService::loadThreadSummaries()) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.sessionID == threadID || thread.id == threadID)
                listed = thread;
        }
    }
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->provider, AIProvider::Codex);
    EXPECT_EQ(listed->projectPath, m_work);
    EXPECT_TRUE(readText(listed->transcriptPath).contains(u"The second answer."_s));
    EXPECT_TRUE(readText(listed->transcriptPath).contains(first));
}

struct ApprovalCase {
    const char *name;
    AgentApprovalChoice choice;
    const char *decision;
    bool commandRuns;
    friend void PrintTo(const ApprovalCase &test, std::ostream *out) { *out << test.name; }
};

class AppServerApproval : public AppServerLive, public testing::WithParamInterface<ApprovalCase>
{
};

TEST_P(AppServerApproval, AskModeWaitsForTheAnswerAndTheTurnGoesOn)
{
    const ApprovalCase &test = GetParam();
    ASSERT_TRUE(startMock({ .scenario = u"shell"_s, .arguments = { u"--escalate"_s } }));
    const QString codex = wrapper(u"approval"_s);
    const AppServerRunRequest ask = request(codex, u"run the command"_s, ToolPermissionMode::Ask);
    LiveRun run(ask);
    run.start();
    ASSERT_TRUE(waitUntil([&] { return run.log.has<E::ApprovalRequest>() || run.done(); }, std::chrono::seconds(60)))
        << run.debugText().toStdString();
    const QList<E::ApprovalRequest> asked = run.all<E::ApprovalRequest>();
    ASSERT_EQ(asked.size(), 1) << run.debugText().toStdString();
    const AgentApprovalRequest &approval = asked.first().request;
    EXPECT_EQ(approval.kind, AgentApprovalRequest::Kind::Command);
    EXPECT_TRUE(approval.summary.contains(u"echo mock-shell > shell.txt"_s)) << approval.summary.toStdString();
    EXPECT_EQ(approval.reason, u"the mock asks to run outside the sandbox"_s);
    EXPECT_FALSE(QFile::exists(m_work + u"/shell.txt"_s)) << "nothing runs before the answer";

    respondToApproval(ask.turn.runID, approval.id, test.choice);
    const auto result = run.wait();
    ASSERT_TRUE(result) << userMessage(result.error()).toStdString();
    EXPECT_TRUE(result->succeeded()) << run.debugText().toStdString();
    EXPECT_EQ(QFile::exists(m_work + u"/shell.txt"_s), test.commandRuns);
    EXPECT_EQ(run.state.takeStagedAgentMessage(), u"Done: the command ran."_s) << "the turn went on after the answer";

    bool answered = false;
    for (const QJsonObject &line : written(codex)) {
        if (line.contains("result"_L1) && line.value("id"_L1) == approval.id.toJsonValue()) {
            EXPECT_EQ(
                line.value("result"_L1).toObject().value("decision"_L1).toString(), QString::fromUtf8(test.decision));
            answered = true;
        }
    }
    EXPECT_TRUE(answered);
    const auto thread = firstWithMethod(written(codex), u"thread/start"_s);
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->value("params"_L1).toObject(),
        jsonObject(u"{\"cwd\":\"%1\",\"approvalPolicy\":\"on-request\","
                   "\"sandbox\":\"read-only\"}"_s.arg(m_work)
                       .toStdString()));
}

INSTANTIATE_TEST_SUITE_P(Codex, AppServerApproval,
    testing::Values(ApprovalCase{ "Decline", AgentApprovalChoice::Deny, "decline", false },
        ApprovalCase{ "Accept", AgentApprovalChoice::AllowOnce, "accept", true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AppServerLive, SteeringReachesTheHeldTurn)
{
    const QString held = u"A slow answer that streams out to the client a few characters at a time."_s;
    ASSERT_TRUE(startMock({ .scenario = u"script"_s,
        .script = { { "replies"_L1, QJsonArray{ message("final_answer", held, 300) } },
            { "prompts"_L1,
                QJsonArray{ QJsonObject{ { "contains"_L1, u"steer here"_s },
                    { "replies"_L1, QJsonArray{ message("final_answer", u"Steered."_s) } } } } } },
        .arguments = { u"--chunk"_s, u"4"_s } }));
    const QString codex = wrapper(u"steer"_s);
    const AppServerRunRequest steered = request(codex, u"take your time"_s, ToolPermissionMode::Auto);
    LiveRun run(steered);
    run.start();
    ASSERT_TRUE(waitUntil([&] { return run.log.has<E::AssistantDelta>() || run.done(); }, std::chrono::seconds(60)));
    ASSERT_FALSE(run.done()) << run.debugText().toStdString();
    EXPECT_FALSE(steerAppServerRun(steered.turn.runID, u" \n "_s, u"S0"_s));
    EXPECT_TRUE(steerAppServerRun(steered.turn.runID, u"  steer here please \n"_s, u"S1"_s));

    const auto result = run.wait();
    ASSERT_TRUE(result && result->succeeded()) << run.debugText().toStdString();
    EXPECT_EQ(run.state.assistantText(), u"Steered."_s);
    EXPECT_FALSE(run.log.has<E::Failed>()) << run.debugText().toStdString();
    const auto steer = firstWithMethod(written(codex), u"turn/steer"_s);
    ASSERT_TRUE(steer);
    const QJsonObject params = steer->value("params"_L1).toObject();
    EXPECT_FALSE(params.value("expectedTurnId"_L1).toString().isEmpty());
    EXPECT_EQ(params.value("threadId"_L1).toString(), run.all<E::SessionID>().value(0).id);
    EXPECT_EQ(params.value("clientUserMessageId"_L1).toString(), u"S1"_s);
    EXPECT_EQ(
        params.value("input"_L1), jsonValue(R"([{"type":"text","text":"steer here please","text_elements":[]}])"));
    EXPECT_EQ(steer->value("id"_L1).toInt(), 1000);
    bool reachedTheModel = false;
    for (const QJsonObject &logged : m_mock->requests())
        reachedTheModel = reachedTheModel
            || logged.value("body"_L1).toObject().value("prompt_head"_L1).toString().contains(u"steer here please"_s);
    EXPECT_TRUE(reachedTheModel);
    EXPECT_FALSE(steerAppServerRun(steered.turn.runID, u"too late"_s, u"S2"_s));
}

TEST_F(AppServerLive, StopDeclinesInterruptsAndLeavesNoProcess)
{
    ASSERT_TRUE(startMock({ .scenario = u"shell"_s, .arguments = { u"--escalate"_s } }));
    const QString codex = wrapper(u"stop"_s);
    const AppServerRunRequest ask = request(codex, u"run the command"_s, ToolPermissionMode::Ask);
    LiveRun run(ask);
    run.start();
    ASSERT_TRUE(waitUntil([&] { return run.log.has<E::ApprovalRequest>() || run.done(); }, std::chrono::seconds(60)));
    ASSERT_TRUE(run.log.has<E::ApprovalRequest>()) << run.debugText().toStdString();
    EXPECT_TRUE(isAppServerRunLive(ask.turn.runID));
    const qint64 group = processGroup(codex);
    ASSERT_GT(group, 0);

    cancelAppServerRun(ask.turn.runID);
    const auto result = run.wait();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->succeeded());
    EXPECT_FALSE(isAppServerRunLive(ask.turn.runID));
    EXPECT_FALSE(steerAppServerRun(ask.turn.runID, u"after the stop"_s, u"S1"_s));

    const QList<QJsonObject> lines = written(codex);
    const AgentApprovalRequest approval = run.all<E::ApprovalRequest>().first().request;
    bool declined = false;
    for (const QJsonObject &line : lines)
        declined = declined
            || (line.value("id"_L1) == approval.id.toJsonValue()
                && line.value("result"_L1).toObject().value("decision"_L1).toString() == u"decline"_s);
    EXPECT_TRUE(declined);
    const auto interrupt = firstWithMethod(lines, u"turn/interrupt"_s);
    ASSERT_TRUE(interrupt);
    const QJsonObject params = interrupt->value("params"_L1).toObject();
    EXPECT_EQ(params.value("threadId"_L1).toString(), run.all<E::SessionID>().value(0).id);
    EXPECT_FALSE(params.value("turnId"_L1).toString().isEmpty());

    EXPECT_TRUE(waitUntil([&] { return ::kill(-static_cast<pid_t>(group), 0) != 0 && errno == ESRCH; }))
        << "a process of the app server's group is still running";
    EXPECT_FALSE(QFile::exists(m_work + u"/shell.txt"_s));
}
