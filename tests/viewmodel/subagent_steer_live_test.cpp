#include "agent_clis.h"
#include "cli_environment.h"
#include "cli_run.h"
#include "mock_server.h"
#include "model/subagent_color_palette.h"
#include "platform/serial_file_writer.h"
#include "qt_test_printers.h"
#include "thread_list_fixture.h"
#include "viewmodel/claude_run_route.h"
#include "viewmodel/composing_context_controller.h"
#include "viewmodel/send_controller.h"
#include "viewmodel/steer_controller.h"
#include "viewmodel/subagent_controller.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace std::chrono_literals;

namespace {

QJsonObject textReply(const QString &text, int delayMs = 0)
{
    QJsonObject reply{ { u"content"_s, QJsonArray{ QJsonObject{ { u"type"_s, u"text"_s }, { u"text"_s, text } } } } };
    if (delayMs > 0)
        reply.insert(u"delay_ms"_s, delayMs);
    return reply;
}

QString runLog(AppViewModel &window)
{
    QStringList lines;
    for (const ChatMessage &message : window.state().conversation.messages.get()) {
        lines.append(message.text);
        if (const AgentRunRecord *record = message.agentRun()) {
            for (const AgentRunLogEntry &entry : record->logEntries)
                lines.append(entry.text + u" "_s + entry.detailText.value_or(QString()));
        }
    }
    return lines.join(u" | "_s);
}

bool showsText(const QList<ChatMessage> &messages, const QString &text)
{
    return std::ranges::any_of(messages, [&](const ChatMessage &message) { return message.text.contains(text); });
}

// A window whose runs go through the real `claude` against the project's mock, in a new chat of a
// project folder, with permission checks off.
class LiveWindow : public ThreadListWindow
{
protected:
    LiveWindow()
    {
        // Runs stamp their records with the window's clock and the files with the real one: the
        // window's time lies an hour back, so that files written during a run are never older.
        ports.clock = std::make_shared<VirtualClock>(QDateTime::currentDateTimeUtc().addSecs(-3600));
    }

    void SetUp() override
    {
        const auto program = AgentClis::executable(AgentCli::Claude);
        ASSERT_TRUE(program) << program.error().toStdString();
        m_program = *program;
        m_work = TestEnvironment::scratchHome() + u"/projects/app"_s;
        QDir().mkpath(m_work);
    }

    bool startMock(const QJsonObject &script)
    {
        auto mock = MockServer::start(MockServer::Api::Anthropic, TestEnvironment::scratchHome() + u"/mock"_s,
            { .scenario = u"script"_s, .script = script, .keepRequestBodies = true });
        if (!mock) {
            ADD_FAILURE() << mock.error().toStdString();
            return false;
        }
        m_mock = std::move(*mock);
        QProcessEnvironment environment = CliEnvironment::claude(CliFolders::ofRunningTest(), *m_mock);
        environment.insert(u"PATH"_s, QFileInfo(m_program).path() + u":/usr/bin:/bin"_s);
        // The runner gives its child this process's environment: the mock's address and the rest of
        // the CLI's test settings go there for the test.
        for (const QString &name : environment.keys()) {
            if (!qEnvironmentVariableIsSet(qPrintable(name))) {
                qputenv(qPrintable(name), environment.value(name).toUtf8());
                m_setVariables.append(name);
            }
        }
        const QString home = TestEnvironment::scratchHome();
        ports.claudeRoute = std::make_shared<ClaudeRunRoute>([home, environment] {
            return ClaudeCLIService::LocationContext{ home, environment };
        });
        return true;
    }

    std::unique_ptr<AppViewModel> openChat()
    {
        auto window = openWindow();
        window->state().preferences.selectedPermissionMode.set(ToolPermissionMode::Auto);
        window->composingContextController().startNewThread(m_work);
        return window;
    }

    void send(AppViewModel &window, const QString &prompt)
    {
        SendMessageRequest request;
        request.prompt = prompt;
        request.includeUserMessage = true;
        window.sendController().sendMessage(request);
    }

    static bool running(AppViewModel &window)
    {
        return !window.state().runs.activeThreadIDs.get().isEmpty()
            || !window.state().runs.pendingRunByComposingContext.isEmpty();
    }

    // Turns the window's time and event loop until the condition holds.
    bool turnUntil(const std::function<bool()> &condition, std::chrono::seconds limit = 90s)
    {
        return waitUntil(
            [&] {
                ports.clock->advance(100ms);
                return condition();
            },
            limit);
    }

    void TearDown() override
    {
        for (const QString &name : std::as_const(m_setVariables))
            qunsetenv(qPrintable(name));
    }

    QString m_program;
    QString m_work;
    std::unique_ptr<MockServer> m_mock;
    QStringList m_setVariables;
};

} // namespace

// The agent starts a subagent: while the run works, a card shows the subagent with a nickname and
// a colour, saved once in thread-metadata.json; after the run the subagent's thread is listed
// under its parent.
TEST_F(LiveWindow, ASubagentShowsAsACardDuringTheRunAndAsAThreadAfterIt)
{
    const QJsonObject agentCall{ { u"type"_s, u"tool_use"_s }, { u"name"_s, u"Agent"_s },
        { u"input"_s,
            QJsonObject{ { u"description"_s, u"Survey the notes"_s },
                { u"prompt"_s, u"SUBAGENT-TASK list the notes"_s }, { u"subagent_type"_s, u"general-purpose"_s } } } };
    const QJsonObject script{ { u"replies"_s,
                                  QJsonArray{ QJsonObject{ { u"content"_s, QJsonArray{ agentCall } } },
                                      textReply(u"The parent is done."_s) } },
        { u"prompts"_s,
            QJsonArray{ QJsonObject{ { u"contains"_s, u"SUBAGENT-TASK"_s },
                { u"replies"_s, QJsonArray{ textReply(u"Three notes."_s, 4000) } } } } } };
    ASSERT_TRUE(startMock(script));
    auto window = openChat();
    SubagentController &subagents = window->subagentController();

    send(*window, u"Delegate the survey."_s);
    ASSERT_TRUE(running(*window));
    std::optional<ActiveSubagentInfo> card;
    ASSERT_TRUE(turnUntil([&] {
        ports.clock->advance(SubagentController::cardCachePeriod);
        const QList<ActiveSubagentInfo> cards = subagents.activeSubagentCards();
        if (!cards.isEmpty())
            card = cards.first();
        return card.has_value() || !running(*window);
    }));
    ASSERT_TRUE(card) << "no card while the run worked: " << window->state().session.statusText.get().toStdString()
                      << " / " << m_mock->requests().size() << " requests / " << runLog(*window).toStdString();
    EXPECT_TRUE(running(*window));
    EXPECT_NE(card->displayName, u"Agent"_s);
    EXPECT_TRUE(card->id.contains(u"::subagent::"_s));
    const ThreadMetadataEntry identity = window->state().metadata.threadMetadata.threads.value(card->id);
    EXPECT_EQ(identity.agentNickname, card->displayName);
    ASSERT_TRUE(identity.agentColorIndex);
    EXPECT_EQ(card->color, subagentColor(identity.agentColorIndex));
    SerialFileWriter::flushAll();
    EXPECT_EQ(ProductionPorts::threadMetadataFile()->load().threads.value(card->id), identity)
        << "the nickname is not in thread-metadata.json";

    // Later cards keep the saved identity.
    ports.clock->advance(SubagentController::cardCachePeriod);
    const QList<ActiveSubagentInfo> later = subagents.activeSubagentCards();
    ASSERT_FALSE(later.isEmpty());
    EXPECT_EQ(later.first().displayName, card->displayName);
    EXPECT_EQ(ProductionPorts::threadMetadataFile()->load().threads.value(card->id), identity);

    ASSERT_TRUE(turnUntil([&] { return !running(*window); }));
    ASSERT_TRUE(turnUntil([&] {
        for (const ClaudeThreadSummary &thread : listedThreads(*window)) {
            if (thread.id == card->id)
                return true;
        }
        return false;
    })) << "the subagent's thread is not listed";
    std::optional<ClaudeThreadSummary> subagent;
    std::optional<ClaudeThreadSummary> parent;
    for (const ClaudeThreadSummary &thread : listedThreads(*window)) {
        if (thread.id == card->id)
            subagent = thread;
    }
    ASSERT_TRUE(subagent && subagent->parentSessionID);
    for (const ClaudeThreadSummary &thread : listedThreads(*window)) {
        if (thread.kind == ClaudeThreadKind::Primary && thread.sessionID == *subagent->parentSessionID)
            parent = thread;
    }
    ASSERT_TRUE(parent) << "the parent thread is not listed";
    EXPECT_EQ(subagent->kind, ClaudeThreadKind::Subagent);
    EXPECT_EQ(window->state().metadata.threadMetadata.threads.value(subagent->id).agentNickname, card->displayName);
}

// A steer while the mock holds the answer: the run ends quietly, and the steer text goes to the
// same session, whose next request carries the earlier turn and the steer.
TEST_F(LiveWindow, ASteerCancelsQuietlyAndResumesTheSameSession)
{
    const QJsonObject script{ { u"replies"_s, QJsonArray{ textReply(u"Fallback."_s) } },
        { u"prompts"_s,
            QJsonArray{ QJsonObject{ { u"contains"_s, u"STEER-TEXT"_s },
                            { u"replies"_s, QJsonArray{ textReply(u"Steered answer."_s) } } },
                QJsonObject{ { u"contains"_s, u"FIRST-QUESTION"_s },
                    { u"replies"_s, QJsonArray{ textReply(u"Too late."_s, 60000) } } } } } };
    ASSERT_TRUE(startMock(script));
    auto window = openChat();

    send(*window, u"FIRST-QUESTION about the notes"_s);
    const QUuid firstRun = window->state().runs.pendingRunByComposingContext.values().value(0);
    ASSERT_FALSE(firstRun.isNull());
    std::optional<QString> session;
    // The CLI reports its session, then waits for the held answer.
    ASSERT_TRUE(turnUntil([&] {
        session = window->steerController().sessionIDForRun(firstRun);
        return session && !m_mock->requests().isEmpty();
    }));

    window->steerController().steerRun(u"  STEER-TEXT keep it short \n"_s);
    EXPECT_EQ(window->state().session.statusText.get(), u"Steering Claude\u2026"_s);
    EXPECT_FALSE(window->state().runs.runs.contains(firstRun));
    ASSERT_TRUE(
        turnUntil([&] { return showsText(window->state().conversation.messages.get(), u"Steered answer."_s); }));
    ASSERT_TRUE(turnUntil([&] { return !running(*window); }));

    // The first run's card ended cancelled, without the loud notice.
    bool sawCancelledRun = false;
    for (const ChatMessage &message : window->state().conversation.messages.get()) {
        const AgentRunRecord *record = message.agentRun();
        if (!record || record->runID.compare(firstRun.toString(QUuid::WithoutBraces), Qt::CaseInsensitive) != 0)
            continue;
        sawCancelledRun = true;
        EXPECT_EQ(record->status, AgentRunStatus::Cancelled);
        for (const AgentRunLogEntry &entry : record->logEntries)
            EXPECT_FALSE(entry.text.contains(u"Run cancelled by user."_s));
    }
    EXPECT_TRUE(sawCancelledRun);
    EXPECT_FALSE(showsText(window->state().conversation.messages.get(), u"Run cancelled by user."_s));

    // The mock's last request resumed the session with the first question and the steer.
    const QList<QJsonObject> bodies = m_mock->requestBodies();
    ASSERT_FALSE(bodies.isEmpty());
    const QString last = QString::fromUtf8(QJsonDocument(bodies.last()).toJson());
    EXPECT_TRUE(last.contains(u"FIRST-QUESTION"_s));
    EXPECT_TRUE(last.contains(u"STEER-TEXT keep it short"_s));
    const QStringList transcripts
        = CliRunner::transcriptFolders(CliEnvironment::claude(CliFolders::ofRunningTest(), *m_mock));
    bool resumed = false;
    for (const QString &folder : transcripts) {
        QDirIterator files(folder, { *session + u".jsonl"_s }, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            resumed = file.open(QIODevice::ReadOnly) && file.readAll().contains("STEER-TEXT");
        }
    }
    EXPECT_TRUE(resumed) << "the steer did not go to session " << session->toStdString();
}
