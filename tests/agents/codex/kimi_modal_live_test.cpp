#include "agents/codex/app_server_outcome.h"
#include "agents/codex/app_server_runner.h"
#include "agents/codex/codex_stream_delivery.h"
#include "agents/codex/kimi_modal_responses_bridge.h"
#include "agents/codex/kimi_modal_run.h"
#include "bridge_client.h"
#include "event_log.h"
#include "peers_test_support.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "process_test_support.h"
#include "qt_test_printers.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace CodexCLIService;
using E = StreamingEvent;
using namespace std::chrono_literals;

// Whole hosted-route turns: the real, pinned `codex app-server`, started with the provider
// overrides, talks to a Kimi K3 Modal bridge, which forwards to the chat-completions mock. The run
// goes as the run task takes it: bridge started and registered, turn run, outcome concluded,
// bridge released. No token or credential may reach any log.

namespace {

const HostedRoute::KimiModalProviderConfiguration credentials{ u"ak-live-token-id-31b7"_s,
    u"as-live-token-secret-c40a"_s, false };

class HostedRun
{
public:
    explicit HostedRun(AppServerRunRequest request)
        : m_request(std::move(request))
    { }
    ~HostedRun() { wait(); }

    void start(const std::optional<HostedRoute::KimiModalProviderConfiguration> &stored)
    {
        m_thread = std::thread([this, stored] {
            auto hosted = KimiModalRun::start(m_request.turn.runID, stored);
            if (!hosted) {
                m_outcome = std::unexpected(hosted.error());
                m_done = true;
                return;
            }
            m_baseURL = (*hosted)->provider().baseURL;
            m_bearer = (*hosted)->provider().authorizationToken;
            (*hosted)->prepare(m_request);
            const QString project = m_request.turn.projectPath;
            const StreamingEventHandler forward = (*hosted)->redacting(log.handler());
            const auto result = runWithAppServer(
                m_request, [&](const CodexEvent &event) { deliverCodexEvent(event, forward, state, project); },
                [&](const QString &line) {
                    stderrLines.append(line);
                    handleStderrLine(line, state, forward);
                });
            m_outcome = result ? concludeAppServerRun(*result, state, forward, hosted->get())
                               : std::unexpected(result.error());
            m_done = true; // the bridge is released as `hosted` goes
        });
    }

    std::expected<QString, AgentCLIError> wait()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_outcome.value_or(std::unexpected(AgentCLIError::commandFailed(AgentCLI::Codex, u"not run"_s)));
    }
    bool done() const { return m_done; }
    const QString &baseURL() const { return m_baseURL; }
    const QString &bearer() const { return m_bearer; }
    QString debugText() const
    {
        QStringList lines;
        for (const StreamingEvent &event : log.events())
            lines.append(event.debugText());
        return lines.join(u'\n') + u"\nstderr:\n"_s + stderrLines.join(u'\n');
    }

    EventLog log;
    StreamingResultState state;
    QStringList stderrLines; // the reader thread writes, the test reads after wait()

private:
    AppServerRunRequest m_request;
    std::thread m_thread;
    std::optional<std::expected<QString, AgentCLIError>> m_outcome;
    std::atomic<bool> m_done = false;
    QString m_baseURL;
    QString m_bearer;
};

class KimiModalLive : public AgentCliTest
{
protected:
    KimiModalLive()
        : AgentCliTest(AgentCli::Codex, MockServer::Api::ChatCompletions)
    { }

    void SetUp() override
    {
        AgentCliTest::SetUp();
        qputenv("CORVANE_KIMI_MODAL_BRIDGE_DEBUG", "1");
        m_log = std::make_unique<CapturedLog>();
    }

    void TearDown() override
    {
        qunsetenv("CORVANE_KIMI_MODAL_BRIDGE_DEBUG");
        m_log.reset();
    }

    bool startUpstream(const QStringList &arguments)
    {
        // The mock takes only the stored credentials.
        TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/mock/credentials.json"_s,
            uR"({"key":"%1","secret":"%2"})"_s.arg(credentials.tokenID, credentials.tokenSecret).toUtf8());
        if (!startMock({ .arguments = arguments + QStringList{ u"--credentials-file"_s, u"credentials.json"_s },
                .keepRequestBodies = true }))
            return false;
        UserDefaults::setValue(Preferences::kimiModalEndpointAddress.key, m_mock->baseUrl());
        return true;
    }

    // A wrapper around the pinned codex that records its arguments, and whether the bearer token
    // variable reached it (not its value).
    QString wrapper()
    {
        const QString folder = TestEnvironment::scratchHome() + u"/wire"_s;
        QDir().mkpath(folder);
        const QString path = TestEnvironment::writeFile(folder + u"/codex"_s,
            u"#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/arguments'\n"
            "[ -n \"$CORVANE_KIMI_MODAL_BRIDGE_TOKEN\" ] && echo set > '%1/token'\nexec '%2' \"$@\"\n"_s
                .arg(folder, m_program)
                .toUtf8());
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }

    AppServerRunRequest request(const QString &prompt, ToolPermissionMode mode)
    {
        AppServerRunRequest request;
        request.executable = wrapper();
        request.turn.prompt = prompt;
        request.turn.projectPath = m_work;
        request.turn.permissionMode = mode;
        request.turn.model = u"moonshotai/Kimi-K3"_s;
        request.turn.effort = u"medium"_s; // the route replaces it
        request.turn.runID = QUuid::createUuid();
        const QProcessEnvironment environment = CliEnvironment::codex(m_folders, *m_mock);
        for (const QString &name : environment.keys())
            request.environmentOverrides.insert(name, environment.value(name));
        return request;
    }

    // Nothing secret in our log lines, codex's standard error or the mock's request log, and the
    // bridge is gone once the run has ended.
    void expectCleanEnd(const HostedRun &run)
    {
        const QStringList secrets{ credentials.tokenID, credentials.tokenSecret, run.bearer() };
        if (const auto leak = m_log->firstLeak(secrets))
            ADD_FAILURE() << "logged: " << leak->toStdString();
        const QString stderrText = run.stderrLines.join(u'\n');
        const QString mockLog = readText(m_mock->logPath());
        for (const QString &secret : secrets) {
            EXPECT_FALSE(secret.isEmpty());
            EXPECT_FALSE(stderrText.contains(secret)) << "codex's standard error holds a secret";
            EXPECT_FALSE(mockLog.contains(secret)) << "the mock's log holds a secret";
        }
        ASSERT_FALSE(run.baseURL().isEmpty());
        EXPECT_EQ(BridgeClient::exchange(BridgeClient::portOf(run.baseURL()), "GET / HTTP/1.1\r\n\r\n").status, 0)
            << "the bridge still listens after the run";
    }

    std::unique_ptr<CapturedLog> m_log;
};

} // namespace

TEST_F(KimiModalLive, ATurnAnswersWithTheHostedModelsText)
{
    ASSERT_TRUE(startUpstream({ u"--text"_s, u"Hello from Kimi K3, streamed in pieces."_s, u"--chunk"_s, u"6"_s }));
    HostedRun run(request(u"say hello"_s, ToolPermissionMode::FullAccess));
    run.start(credentials);
    const auto outcome = run.wait();
    ASSERT_TRUE(outcome) << userMessage(outcome.error()).toStdString() << "\n" << run.debugText().toStdString();
    EXPECT_EQ(*outcome, u"Hello from Kimi K3, streamed in pieces."_s);
    // The bridge's message item names no phase, so the runner shows it whole as the answer at the end.
    EXPECT_EQ(run.log.all<E::AssistantSnapshot>().value(0).text, *outcome) << run.debugText().toStdString();
    EXPECT_EQ(run.log.all<E::ResultText>().value(0).text, *outcome);
    EXPECT_FALSE(run.log.has<E::Failed>());

    // Codex was pointed at the bridge by its arguments; the bearer token came through the environment.
    const QStringList arguments = readText(TestEnvironment::scratchHome() + u"/wire/arguments"_s).split(u'\n');
    EXPECT_EQ(arguments.mid(0, 2), (QStringList{ u"app-server"_s, u"--stdio"_s }));
    EXPECT_TRUE(arguments.contains(u"model_providers.kimi_modal.base_url=\"%1\""_s.arg(run.baseURL())));
    EXPECT_TRUE(arguments.contains(u"model_reasoning_effort=\"none\""_s));
    EXPECT_EQ(readText(TestEnvironment::scratchHome() + u"/wire/token"_s).trimmed(), u"set"_s);

    // The hosted endpoint got the translated turn.
    const QList<QJsonObject> bodies = m_mock->requestBodies();
    ASSERT_FALSE(bodies.isEmpty());
    const QJsonObject sent = bodies.last();
    EXPECT_EQ(sent.value("model"_L1).toString(), u"moonshotai/Kimi-K3"_s);
    EXPECT_EQ(sent.value("reasoning_effort"_L1).toString(), u"none"_s);
    EXPECT_TRUE(sent.value("stream"_L1).toBool());
    EXPECT_TRUE(QJsonDocument(sent.value("messages"_L1).toArray()).toJson().contains("say hello"));
    expectCleanEnd(run);
}

// The hosted route's `codex app-server` and the native child its launcher starts carry no Anthropic
// credential of the application's environment: they speak only to the loopback bridge.
TEST_F(KimiModalLive, TheAppServerAndItsNativeChildGetNoAnthropicCredentials)
{
    ASSERT_TRUE(startUpstream({ u"--text"_s, u"Hello from Kimi K3, streamed in many small pieces."_s, u"--chunk"_s,
        u"4"_s, u"--delay-ms"_s, u"150"_s }));
    HostedRun run(request(u"say hello"_s, ToolPermissionMode::FullAccess));
    qputenv("ANTHROPIC_API_KEY", "sk-ant-application-environment-key");
    qputenv("CLAUDE_CODE_OAUTH_TOKEN", "claude-oauth-application-token");
    const auto unset = qScopeGuard([] {
        qunsetenv("ANTHROPIC_API_KEY");
        qunsetenv("CLAUDE_CODE_OAUTH_TOKEN");
    });
    run.start(credentials);
    // The environments of the codex processes below this one, while the turn streams: those whose
    // program or script is codex (a folder above them may be named so too, the mock's among them).
    const auto runsCodex = [](const QByteArray &commandLine) {
        return std::ranges::any_of(commandLine.split(' '), [](const QByteArray &word) {
            const QByteArray name = word.mid(word.lastIndexOf('/') + 1);
            return name == "codex" || name == "codex.js";
        });
    };
    QHash<pid_t, QByteArray> environments;
    const auto lookAtCodexProcesses = [&] {
        QList<pid_t> below{ ::getpid() };
        for (qsizetype i = 0; i < below.size(); ++i) {
            const QHash<pid_t, QByteArray> children = childProcessesOf(below.at(i));
            for (auto child = children.cbegin(); child != children.cend(); ++child) {
                below.append(child.key());
                QFile environ(u"/proc/%1/environ"_s.arg(child.key()));
                if (runsCodex(child.value()) && environ.open(QIODevice::ReadOnly))
                    environments.insert(child.key(), environ.readAll());
            }
        }
        return environments.size() >= 2 || run.done();
    };
    EXPECT_TRUE(waitUntil(lookAtCodexProcesses, 60s));
    const auto outcome = run.wait();
    ASSERT_TRUE(outcome) << userMessage(outcome.error()).toStdString() << "\n" << run.debugText().toStdString();
    ASSERT_GE(environments.size(), 2) << "the launcher and its native app server";
    for (auto it = environments.cbegin(); it != environments.cend(); ++it) {
        const QList<QByteArray> variables = it.value().split('\0');
        EXPECT_TRUE(variables.contains("CORVANE_KIMI_MODAL_BRIDGE_TOKEN=" + run.bearer().toUtf8())) << it.key();
        for (const QByteArray &variable : variables)
            EXPECT_FALSE(variable.startsWith("ANTHROPIC_") || variable.startsWith("CLAUDE_CODE_OAUTH_TOKEN"))
                << it.key() << ": " << variable.left(variable.indexOf('=')).constData();
    }
}

TEST_F(KimiModalLive, AToolCallRoundTripsThroughAnApproval)
{
    ASSERT_TRUE(
        startUpstream({ u"--scenario"_s, u"shell"_s, u"--escalate"_s, u"--final-text"_s, u"The command ran."_s }));
    const AppServerRunRequest ask = request(u"run the command"_s, ToolPermissionMode::Ask);
    HostedRun run(ask);
    run.start(credentials);
    ASSERT_TRUE(waitUntil([&] { return run.log.has<E::ApprovalRequest>() || run.done(); }, std::chrono::seconds(60)))
        << run.debugText().toStdString();
    const QList<E::ApprovalRequest> asked = run.log.all<E::ApprovalRequest>();
    ASSERT_EQ(asked.size(), 1) << run.debugText().toStdString();
    EXPECT_TRUE(asked.first().request.summary.contains(u"echo mock-shell > shell.txt"_s));
    EXPECT_FALSE(QFile::exists(m_work + u"/shell.txt"_s)) << "nothing runs before the answer";

    respondToApproval(ask.turn.runID, asked.first().request.id, AgentApprovalChoice::AllowOnce);
    const auto outcome = run.wait();
    ASSERT_TRUE(outcome) << userMessage(outcome.error()).toStdString() << "\n" << run.debugText().toStdString();
    EXPECT_EQ(*outcome, u"The command ran."_s);
    EXPECT_TRUE(QFile::exists(m_work + u"/shell.txt"_s));

    // The second upstream request carried the call and its result back to the model.
    const QList<QJsonObject> bodies = m_mock->requestBodies();
    ASSERT_GE(bodies.size(), 2);
    const QJsonArray messages = bodies.last().value("messages"_L1).toArray();
    QString callID;
    QString resultFor;
    for (const QJsonValue &message : messages) {
        const QJsonObject object = message.toObject();
        if (object.contains("tool_calls"_L1))
            callID = object.value("tool_calls"_L1)[0].toObject().value("id"_L1).toString();
        if (object.value("role"_L1) == "tool"_L1)
            resultFor = object.value("tool_call_id"_L1).toString();
    }
    EXPECT_FALSE(callID.isEmpty()) << QJsonDocument(messages).toJson().toStdString();
    EXPECT_EQ(resultFor, callID);
    expectCleanEnd(run);
}

TEST_F(KimiModalLive, RefusedCredentialsAskToSignInAgain)
{
    ASSERT_TRUE(startUpstream({}));
    HostedRun run(request(u"say hello"_s, ToolPermissionMode::FullAccess));
    auto wrong = credentials;
    wrong.tokenSecret = u"as-live-wrong-secret-77aa"_s;
    run.start(wrong);
    const auto outcome = run.wait();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind, AgentCLIError::Kind::NotLoggedIn) << outcome.error().detail.toStdString();
    EXPECT_TRUE(outcome.error().detail.contains(u"Kimi K3 Modal rejected the saved Modal credentials."_s))
        << outcome.error().detail.toStdString() << "\n"
        << run.debugText().toStdString();
    // Codex's own error and the run's conclusion, both without the bridge's route token.
    const QList<E::Failed> failed = run.log.all<E::Failed>();
    ASSERT_FALSE(failed.isEmpty());
    EXPECT_EQ(failed.last().reason, outcome.error().detail);
    const QString routeToken = BridgeClient::pathOf(run.baseURL()).section(u'/', 1, 1);
    ASSERT_EQ(routeToken.size(), 36);
    for (const E::Failed &event : failed)
        EXPECT_FALSE(event.reason.contains(routeToken)) << event.reason.toStdString();
    EXPECT_FALSE(m_log->lines().join(u'\n').contains(wrong.tokenSecret));
    expectCleanEnd(run);
}

TEST(KimiModalRun, MissingCredentialsAskForThemBeforeAnythingStarts)
{
    const auto started = KimiModalRun::start(QUuid::createUuid(), std::nullopt);
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(),
        AgentCLIError::notLoggedIn(
            AgentCLI::Codex, u"Use the gear beside Kimi K3 Modal to add both Modal credentials."_s));
}

TEST(KimiModalRun, CancellingTheRunStopsItsBridge)
{
    const QUuid runID = QUuid::createUuid();
    auto hosted = KimiModalRun::start(runID, credentials);
    ASSERT_TRUE(hosted) << userMessage(hosted.error()).toStdString();
    const quint16 port = BridgeClient::portOf((*hosted)->provider().baseURL);
    EXPECT_EQ(BridgeClient::exchange(port, "GET / HTTP/1.1\r\n\r\n").status, 401);
    cancelAppServerRun(runID);
    EXPECT_EQ(BridgeClient::exchange(port, "GET / HTTP/1.1\r\n\r\n").status, 0);

    AppServerRunRequest request;
    request.turn.effort = u"xhigh"_s;
    (*hosted)->prepare(request);
    EXPECT_EQ(request.turn.effort, u"none"_s) << "the reasoning switch decides the effort";
    EXPECT_EQ(request.provider->providerID, u"kimi_modal"_s);
    EXPECT_EQ(request.provider->name, u"Kimi K3 Modal"_s);
}
