#pragma once

// A window whose runs go through the real, pinned `claude` (or `codex`) against the loopback mock,
// with the real clock, the real agent-run store, transcripts and thread list in the test's scratch
// home, and notifications printed to the console (counted here).

#include "agent_clis.h"
#include "agents/claude/claude_run_options.h"
#include "cli_environment.h"
#include "mock_server.h"
#include "platform/chat_completion_notification_center.h"
#include "platform/clock.h"
#include "storage/agent_run_store.h"
#include "test_window.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/flows/send_controller.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/claude_run_route.h"
#include "viewmodel/services/codex_run_route.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/threads.h"
#include "wait_until.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The process environment for the CLI's children while the test runs (the runners hand their own
// environment on to `claude`).
class ScopedEnvironment
{
public:
    explicit ScopedEnvironment(const QProcessEnvironment &environment)
    {
        for (const QString &name : environment.keys()) {
            m_saved.append({ name.toLocal8Bit(), qgetenv(name.toLocal8Bit().constData()) });
            qputenv(name.toLocal8Bit().constData(), environment.value(name).toLocal8Bit());
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto &[name, value] : m_saved)
            qputenv(name.constData(), value);
    }

private:
    QList<std::pair<QByteArray, QByteArray>> m_saved;
};

// The notifications printed to the console while it lives.
class NotificationLines
{
public:
    NotificationLines()
    {
        {
            QMutexLocker lock(&s_lock);
            s_lines.clear();
        }
        s_previous = qInstallMessageHandler(&NotificationLines::capture);
    }
    ~NotificationLines() { qInstallMessageHandler(s_previous); }

    static QStringList lines()
    {
        QMutexLocker lock(&s_lock);
        return s_lines;
    }

private:
    static void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (context.category && QLatin1StringView(context.category) == "CorvaneNotification"_L1) {
            QMutexLocker lock(&s_lock);
            s_lines.append(message);
            return;
        }
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QMutex s_lock;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

// A script of answers for the Responses mock's "script" scenario: the answer of the first entry
// whose words the turn's prompt holds, said as the turn's final answer, or with no phase when the
// words end in "?" (the run decides then).
inline QString codexAnswerScript(const QList<std::pair<QString, QString>> &answers)
{
    QJsonArray prompts;
    for (const auto &[words, answer] : answers) {
        QJsonObject message{ { u"type"_s, u"message"_s },
            { u"content"_s, QJsonArray{ QJsonObject{ { u"type"_s, u"output_text"_s }, { u"text"_s, answer } } } } };
        if (!words.endsWith(u'?'))
            message.insert(u"phase"_s, u"final_answer"_s);
        prompts.append(QJsonObject{ { u"contains"_s, QString(words).remove(u'?') },
            { u"replies"_s, QJsonArray{ QJsonObject{ { u"output"_s, QJsonArray{ message } } } } } });
    }
    const QString path = TestEnvironment::scratchHome() + u"/codex-script.json"_s;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(QJsonObject{ { u"prompts"_s, prompts } }).toJson());
    return path;
}

class LiveRunWindow : public testing::Test
{
protected:
    enum class Credentials { Present, Absent };

    // Starts the mock with these arguments and a window signed in, composing a new chat in the
    // project folder. With Codex the window's model is a Codex one and its runs go through the
    // pinned codex against the Responses mock.
    void startWindow(const QStringList &mockArguments, Credentials credentials = Credentials::Present,
        AgentCli cli = AgentCli::Claude)
    {
        startWindowWith({ .arguments = mockArguments }, credentials, cli);
    }

    // The same with the mock started with these options (a script, kept request bodies).
    void startWindowWith(const MockServerOptions &mockOptions, Credentials credentials = Credentials::Present,
        AgentCli cli = AgentCli::Claude)
    {
        const auto executable = AgentClis::executable(cli);
        ASSERT_TRUE(executable) << executable.error().toStdString();
        const MockServer::Api api
            = m_mockApi.value_or(cli == AgentCli::Claude ? MockServer::Api::Anthropic : MockServer::Api::OpenAi);
        // The window's mock may sit unused for a long while on a loaded machine (a test that waits
        // for a sign-in before its first request): it stops with the test, or at its lifetime.
        MockServerOptions options = mockOptions;
        options.idleSeconds = options.lifetimeSeconds;
        auto mock = MockServer::start(api, TestEnvironment::scratchHome() + u"/mock"_s, options);
        ASSERT_TRUE(mock) << mock.error().toStdString();
        m_mock = std::move(*mock);
        m_project = TestEnvironment::scratchHome() + u"/projects/app"_s;
        QDir().mkpath(m_project);

        QProcessEnvironment environment = cli == AgentCli::Claude
            ? CliEnvironment::claude(CliFolders::ofRunningTest(), *m_mock)
            : CliEnvironment::codex(CliFolders::ofRunningTest(), *m_mock);
        environment.insert(u"PATH"_s, QFileInfo(*executable).absolutePath() + u":/usr/bin:/bin"_s);
        for (auto it = m_environmentOverrides.cbegin(); it != m_environmentOverrides.cend(); ++it)
            environment.insert(it.key(), it.value());
        if (credentials == Credentials::Absent) {
            for (const QString &name :
                { u"ANTHROPIC_API_KEY"_s, u"ANTHROPIC_AUTH_TOKEN"_s, u"CLAUDE_CODE_OAUTH_TOKEN"_s })
                environment.remove(name);
        }
        m_environment = std::make_unique<ScopedEnvironment>(environment);
        ClaudeCLIService::forgetProbeResults();
        ClaudeCLIService::setPermissionBridgeExecutablePath(TestEnvironment::binaryDir() + u"/src/app/corvane"_s);
        const ClaudeCLIService::LocationContext location{ TestEnvironment::scratchHome(), environment };

        m_ports.claudeRoute = std::make_shared<ClaudeRunRoute>([location] { return location; });
        m_ports.codexRoute = std::make_shared<CodexRunRoute>([location] { return location; });
        m_ports.completionNotifications = &m_notifications;
        Services services = m_ports.services();
        if (m_realCodexSignIn)
            services.codex = ProductionPorts::codexCLI([location] { return location; });
        else // the window's answers to a run's approvals reach the running codex
            m_ports.codex->answersGoTo = ProductionPorts::codexCLI([location] { return location; });
        services.clock = &Clock::system();
        services.agentRunStore = m_store;
        m_services = services;
        m_vm = std::make_unique<AppViewModel>(services);
        m_vm->sessionFeature().setAuthState(ClaudeAuth::Authenticated{});
        if (cli == AgentCli::Codex) {
            const CodexSettings codex;
            m_vm->sessionFeature().setCodexConnection(true, u"Connected"_s);
            ClaudeModelOption model;
            model.id = model.label = model.cliArgument = codex.model;
            // Listed as discovered and signed in, so the checks of a window's start keep it.
            m_vm->settingsFeature().setCodexModels({ model });
            m_ports.codex->status = CodexConnection::Connected{ .binaryPath = *executable, .authDescription = {} };
            m_ports.codex->models = { model };
            m_vm->settingsFeature().refreshAvailableModels();
            m_vm->settingsFeature().selectModel(codex.model);
        }
        m_vm->threadsFeature().startNewThread(m_project);
    }

    // A script of the mock whose agent answers the first message with a question of two options
    // ("The stream one", "The table one"), then with "I asked which tokenizer to keep."; the
    // prompts answer the turns after it.
    static QJsonObject tokenizerQuestionScript(const QJsonArray &prompts)
    {
        const QJsonObject question{ { u"question"_s, u"Which tokenizer should we keep?"_s },
            { u"header"_s, u"Tokenizer"_s },
            { u"options"_s,
                QJsonArray{ QJsonObject{ { u"label"_s, u"The stream one"_s }, { u"description"_s, u"reads lazily"_s } },
                    QJsonObject{ { u"label"_s, u"The table one"_s }, { u"description"_s, u"reads at once"_s } } } },
            { u"multiSelect"_s, false } };
        const QJsonObject askCall{ { u"type"_s, u"tool_use"_s }, { u"name"_s, u"AskUserQuestion"_s },
            { u"input"_s, QJsonObject{ { u"questions"_s, QJsonArray{ question } } } } };
        return { { u"replies"_s,
                     QJsonArray{ QJsonObject{ { u"content"_s, QJsonArray{ askCall } } },
                         textReply(u"I asked which tokenizer to keep."_s) } },
            { u"prompts"_s, prompts } };
    }

    // A text reply of the mock's script, streamed after a pause of delayMs per piece.
    static QJsonObject textReply(const QString &text, int delayMs = 0)
    {
        QJsonObject reply{ { u"content"_s,
            QJsonArray{ QJsonObject{ { u"type"_s, u"text"_s }, { u"text"_s, text } } } } };
        if (delayMs > 0)
            reply.insert(u"delay_ms"_s, delayMs);
        return reply;
    }

    // A script of the mock whose agent hands one task to a subagent ("Survey the notes"); the
    // subagent answers slowly (or, given a release file, once that file exists), then the parent ends.
    static QJsonObject delegatingScript(const QString &releaseFile = {})
    {
        QJsonObject subagentReply
            = releaseFile.isEmpty() ? textReply(u"Three notes."_s, 4000) : textReply(u"Three notes."_s);
        if (!releaseFile.isEmpty())
            subagentReply.insert(u"hold_until_file"_s, releaseFile);
        const QJsonObject agentCall{ { u"type"_s, u"tool_use"_s }, { u"name"_s, u"Agent"_s },
            { u"input"_s,
                QJsonObject{ { u"description"_s, u"Survey the notes"_s },
                    { u"prompt"_s, u"SUBAGENT-TASK list the notes"_s },
                    { u"subagent_type"_s, u"general-purpose"_s } } } };
        return { { u"replies"_s,
                     QJsonArray{ QJsonObject{ { u"content"_s, QJsonArray{ agentCall } } },
                         textReply(u"The parent is done."_s) } },
            { u"prompts"_s,
                QJsonArray{
                    QJsonObject{ { u"contains"_s, u"SUBAGENT-TASK"_s }, { u"replies"_s, QJsonArray{ subagentReply } } },
                    // The CLI runs the subagent in the background and tells the parent when it ends.
                    QJsonObject{ { u"contains"_s, u"<task-notification>"_s },
                        { u"replies"_s, QJsonArray{ textReply(u"The survey is back."_s) } } } } } };
    }

    // Another window of the process with the first one's ports, started and signed in.
    std::unique_ptr<AppViewModel> openSecondWindow()
    {
        Services services = m_ports.services();
        services.clock = &Clock::system();
        services.agentRunStore = m_store;
        auto window = std::make_unique<AppViewModel>(services);
        window->sessionFeature().setAuthState(ClaudeAuth::Authenticated{});
        window->metadataFeature().load();
        window->threadsFeature().startNewThread(m_project);
        return window;
    }

    // The application started again over the same files and stores: a new view model, signed in,
    // in the project folder (a Claude window).
    void restartViewModel()
    {
        m_vm.reset();
        settleBackgroundWork();
        m_vm = std::make_unique<AppViewModel>(m_services);
        m_vm->sessionFeature().setAuthState(ClaudeAuth::Authenticated{});
        m_vm->threadsFeature().startNewThread(m_project);
    }

    void TearDown() override
    {
        m_vm.reset();
        settleBackgroundWork();
        ClaudeCLIService::setPermissionBridgeExecutablePath(std::nullopt);
        ClaudeCLIService::forgetProbeResults();
    }

    void send(const QString &prompt)
    {
        SendMessageRequest request;
        request.prompt = prompt;
        m_vm->sendController().sendMessage(request);
    }

    // The one run of a send, part of its answer streamed and its session reported.
    struct RunMidAnswer {
        QUuid runID;
        QString sessionID;
    };

    // Sends the prompt and waits until more than `streamed` characters of the answer have arrived
    // and the run knows its session.
    std::optional<RunMidAnswer> sendAndWaitMidAnswer(const QString &prompt, qsizetype streamed = 0)
    {
        send(prompt);
        if (m_vm->runsFeature().state().runs.size() != 1)
            return std::nullopt;
        const QUuid runID = m_vm->runsFeature().state().runs.cbegin().key();
        const bool midAnswer = waitUntil(
            [&] {
                const auto run = m_vm->runsFeature().state().runs.constFind(runID);
                return run != m_vm->runsFeature().state().runs.cend() && run->activeAgentRun
                    && run->activeAgentRun->finalSummary.size() > streamed && run->pendingRunSessionID;
            },
            std::chrono::seconds(120));
        if (!midAnswer)
            return std::nullopt;
        return RunMidAnswer{ runID, *m_vm->runsFeature().state().runs[runID].pendingRunSessionID };
    }

    static bool processGroupIsGone(pid_t group) { return ::kill(-group, 0) != 0 && errno == ESRCH; }

    // Until no run is left and the thread list has settled after it.
    bool waitForRunsToEnd(qint64 limitMsecs = 120000)
    {
        const bool ended = waitUntil(
            [&] {
                return m_vm->runsFeature().state().runs.isEmpty() && BackgroundJob::running() == 0
                    && m_vm->sessionFeature().state().statusText.get() != u"Finding new thread..."_s
                    && m_vm->sessionFeature().state().statusText.get() != u"Refreshing thread..."_s;
            },
            std::chrono::milliseconds(limitMsecs));
        // A run that did not end may hold a job open: waiting for every job would never return.
        if (ended)
            settleBackgroundWork();
        return ended;
    }

    QList<AgentRunRecord> storedRuns(const QString &sessionID) const { return m_store->loadRuns(sessionID).result(); }

    // The ids of this process's children whose command line names the program.
    static QList<pid_t> children(const QByteArray &program)
    {
        QList<pid_t> found;
        const QString self = QString::number(QCoreApplication::applicationPid());
        for (const QString &entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(u"/proc/"_s + entry + u"/stat"_s);
            QFile commandLine(u"/proc/"_s + entry + u"/cmdline"_s);
            if (!stat.open(QIODevice::ReadOnly) || !commandLine.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields[1] == self.toLatin1() && commandLine.readAll().contains(program))
                found.append(entry.toInt());
        }
        return found;
    }

    TestPorts m_ports;
    // The window's Codex sign-in checks ask the real codex (login status, its config.toml), not the
    // test's port.
    bool m_realCodexSignIn = false;
    // Variables of the CLI's environment that the test sets in place of the usual ones.
    QHash<QString, QString> m_environmentOverrides;
    // The mock's kind when not the CLI's own (the hosted route's chat-completions endpoint).
    std::optional<MockServer::Api> m_mockApi;
    ChatCompletionNotificationCenter m_notifications{ DesktopNotifier(std::nullopt) };
    std::shared_ptr<AgentRunStore> m_store = std::make_shared<AgentRunStore>();
    std::unique_ptr<MockServer> m_mock;
    std::unique_ptr<ScopedEnvironment> m_environment;
    Services m_services;
    std::unique_ptr<AppViewModel> m_vm;
    QString m_project;
};
