// Permission and plan requests with the real `claude` against the loopback mock: ask
// mode with the built `corvane` as the permission bridge, and plan mode with its question and the
// plan-ready question. Real time throughout.

#include "agents/claude/claude_run_options.h"
#include "live_run_driver.h"
#include "peers_test_support.h"
#include "qt_test_printers.h"
#include "test_ports.h"
#include "wait_until.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>

#include <iostream>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class RequestsLive : public AgentCliTest
{
protected:
    RequestsLive()
        : AgentCliTest(AgentCli::Claude, MockServer::Api::Anthropic)
    { }

    void SetUp() override
    {
        AgentCliTest::SetUp();
        ClaudeCLIService::forgetProbeResults();
        ClaudeCLIService::setPermissionBridgeExecutablePath(TestEnvironment::binaryDir() + u"/src/app/corvane"_s);
    }
    void TearDown() override
    {
        m_driver.reset();
        m_features.reset();
        ClaudeCLIService::setPermissionBridgeExecutablePath(std::nullopt);
        ClaudeCLIService::forgetProbeResults();
    }

    // The requests' features in real time, started as a window starts, showing thread T1 of the work
    // folder, and their runs.
    void startWindow(const QJsonObject &script)
    {
        ASSERT_TRUE(startMock({ .scenario = u"script"_s, .script = script, .keepRequestBodies = true }));
        m_ports.clock = nullptr;
        Services services = m_ports.services();
        services.clock = &Clock::system();
        services.permissionBridge = ProductionPorts::permissionBridge();
        m_features = std::make_unique<Built<StreamFeatures>>(services);
        m_features->startup.startUp();
        QProcessEnvironment environment = CliEnvironment::claude(m_folders, *m_mock);
        // The bridge runs as claude's child: it must find the test's data folder and session bus.
        for (const char *name : { "XDG_DATA_HOME", "DBUS_SESSION_BUS_ADDRESS" })
            environment.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
        m_driver = std::make_unique<LiveRunDriver>(*m_features, m_program, environment, u"T1"_s, m_work);
        // Start-up ends with the session list, which opens a new chat; the runs work in thread T1.
        Conversation &conversation = m_features->conversation;
        ASSERT_TRUE(waitUntil(
            [&] {
                return !m_features->session.state().isRefreshing.get() && !conversation.needsInitialComposingContext();
            },
            30s));
        conversation.adoptThread(ClaudeThreadSummary{ .id = u"T1"_s, .projectPath = m_work });
        ASSERT_EQ(m_features->context.currentPermissionTarget(),
            (PendingPermissionTarget{ PendingPermissionTarget::Thread{ u"T1"_s } }));
    }

    void send(const QString &prompt, ToolPermissionMode mode, std::optional<QString> session = std::nullopt)
    {
        SendMessageRequest request;
        request.prompt = prompt;
        request.permissionOverride = mode;
        request.resumeSessionID = session;
        m_driver->send(request);
    }

    // Waits for the first permission request to be in the window's state; the time from its file
    // appearing to then is reported.
    bool waitForPermissionRequest()
    {
        const QString folder = PermissionPromptBridge::permissionBridgeRootURL() + u"/requests/"_s
            + m_driver->sent.last().bridgeSessionID.value_or(QString());
        QElapsedTimer clock;
        clock.start();
        std::optional<qint64> fileSeen;
        std::optional<qint64> shown;
        waitUntil(
            [&] {
                if (!fileSeen && QDirIterator(folder, { u"*.json"_s }, QDir::Files).hasNext())
                    fileSeen = clock.elapsed();
                if (m_features->requests.state().pendingPermissionRequests.isEmpty())
                    return false;
                shown = clock.elapsed();
                return true;
            },
            90s);
        if (!shown)
            return false;
        const qint64 latency = *shown - fileSeen.value_or(*shown);
        RecordProperty("requestLatencyMs", int(latency));
        std::cout << "[ latency  ] request file to window state: " << latency << " ms" << std::endl;
        return true;
    }

    bool waitForRuns(int finished)
    {
        return waitUntil([&] { return m_driver->finishedRuns >= finished; }, 120s);
    }

    // The tool results the model received, in order, as "is_error|content".
    QStringList toolResults() const
    {
        QStringList results;
        QSet<QString> seen;
        for (const QJsonObject &body : m_mock->requestBodies()) {
            for (const QJsonValue &message : body.value("messages"_L1).toArray()) {
                for (const QJsonValue &block : message["content"_L1].toArray()) {
                    if (block["type"_L1] != "tool_result"_L1 || seen.contains(block["tool_use_id"_L1].toString()))
                        continue;
                    seen.insert(block["tool_use_id"_L1].toString());
                    const QJsonValue content = block["content"_L1];
                    QString text = content.toString();
                    for (const QJsonValue &part : content.toArray())
                        text += part["text"_L1].toString();
                    results.append((block["is_error"_L1].toBool() ? u"error|"_s : u"ok|"_s) + text);
                }
            }
        }
        return results;
    }

    // The user's turns the model received, in order: the last text block of each user message
    // (the CLI puts its reminders before the user's words) of the requests that offered tools.
    QStringList userTurns() const
    {
        QStringList turns;
        for (const QJsonObject &body : m_mock->requestBodies()) {
            if (body.value("tools"_L1).toArray().isEmpty())
                continue;
            for (const QJsonValue &message : body.value("messages"_L1).toArray()) {
                if (message["role"_L1] != "user"_L1)
                    continue;
                const QJsonValue content = message["content"_L1];
                QString words = content.toString();
                for (const QJsonValue &block : content.toArray()) {
                    if (block["type"_L1] == "text"_L1)
                        words = block["text"_L1].toString();
                }
                if (!words.isEmpty() && !turns.contains(words))
                    turns.append(words);
            }
        }
        return turns;
    }

    TestPorts m_ports;
    std::unique_ptr<Built<StreamFeatures>> m_features;
    std::unique_ptr<LiveRunDriver> m_driver;
};

QJsonObject toolUse(const QString &name, const QJsonObject &input)
{
    return { { u"content"_s,
        QJsonArray{ QJsonObject{ { u"type"_s, u"tool_use"_s }, { u"name"_s, name }, { u"input"_s, input } } } } };
}

QJsonObject text(const QString &words)
{
    return { { u"content"_s, QJsonArray{ QJsonObject{ { u"type"_s, u"text"_s }, { u"text"_s, words } } } } };
}

} // namespace

// "Allow once" lets the command run: its real output reaches the model as the tool result.
// "Deny" keeps it from running at all.
TEST_F(RequestsLive, BashRequestIsShownAndItsAnswerReachesTheModel)
{
    const QString marker = m_work + u"/denied-ran"_s;
    startWindow(QJsonObject{ { u"prompts"_s,
        QJsonArray{
            QJsonObject{ { u"contains"_s, u"allowed"_s },
                { u"replies"_s,
                    QJsonArray{
                        toolUse(u"Bash"_s, { { u"command"_s, u"echo corvane-$((6*7))"_s } }), text(u"Ran it."_s) } } },
            QJsonObject{ { u"contains"_s, u"denied"_s },
                { u"replies"_s,
                    QJsonArray{ toolUse(u"Bash"_s, { { u"command"_s, u"touch "_s + marker } }),
                        text(u"Did not run it."_s) } } },
        } } });
    ASSERT_FALSE(HasFatalFailure());

    send(u"run the allowed command"_s, ToolPermissionMode::Ask);
    ASSERT_TRUE(waitForPermissionRequest());
    RequestsViewModel &face = *m_features->requestsFace;
    EXPECT_EQ(face.activePermissionCommand(), u"echo corvane-$((6*7))"_s);
    EXPECT_EQ(face.activePermissionToolName(), u"Bash"_s);
    EXPECT_EQ(face.activePermissionPrompt(), u"Do you want to allow this command?"_s);
    EXPECT_EQ(m_features->session.state().statusText.get(), u"Waiting for permission choice..."_s);
    face.answerPermissionRequest(RequestsViewModel::AllowOnce);
    ASSERT_TRUE(waitForRuns(1));
    EXPECT_EQ(toolResults(), QStringList{ u"ok|corvane-42"_s });

    send(u"run the denied command"_s, ToolPermissionMode::Ask);
    ASSERT_TRUE(waitForPermissionRequest());
    EXPECT_EQ(face.activePermissionCommand(), u"touch "_s + marker);
    face.answerPermissionRequest(RequestsViewModel::Deny);
    ASSERT_TRUE(waitForRuns(2));
    ASSERT_EQ(toolResults().size(), 2);
    EXPECT_TRUE(toolResults()[1].startsWith(u"error|"_s)) << toolResults()[1].toStdString();
    EXPECT_FALSE(QFile::exists(marker)) << "a denied command never runs";
    EXPECT_TRUE(m_features->requests.state().pendingPermissionRequests.isEmpty());
    const RunTable &runs = m_features->runs.state().runs;
    EXPECT_TRUE(std::none_of(
        runs.cbegin(), runs.cend(), [](const ::Run &run) { return run.permissionBridgeSessionID.has_value(); }));
}

// An Edit request shows the one file it changes with its line counts before it is allowed.
TEST_F(RequestsLive, EditRequestShowsTheChangeItWouldMake)
{
    const QString file = TestEnvironment::writeFile(m_work + u"/notes.txt"_s, "one\ntwo\nthree\n");
    startWindow(QJsonObject{ { u"replies"_s,
        QJsonArray{ toolUse(u"Read"_s, { { u"file_path"_s, file } }),
            toolUse(u"Edit"_s,
                { { u"file_path"_s, file }, { u"old_string"_s, u"two"_s }, { u"new_string"_s, u"TWO\nand a half"_s } }),
            text(u"Edited."_s) } } });
    ASSERT_FALSE(HasFatalFailure());

    send(u"edit the notes"_s, ToolPermissionMode::Ask);
    ASSERT_TRUE(waitForPermissionRequest());
    RequestsViewModel &face = *m_features->requestsFace;
    ASSERT_TRUE(waitUntil([&] { return !face.activePermissionEditPreview().isEmpty(); }, 10s));
    const QVariantMap preview = face.activePermissionEditPreview();
    EXPECT_EQ(preview.value(u"files"_s).toInt(), 1);
    EXPECT_EQ(preview.value(u"additions"_s).toInt(), 2);
    EXPECT_EQ(preview.value(u"deletions"_s).toInt(), 1);
    const QVariantMap edited = preview.value(u"items"_s).toList().value(0).toMap();
    EXPECT_EQ(edited.value(u"path"_s).toString(), file);
    EXPECT_EQ(edited.value(u"kind"_s).toString(), u"edited"_s);
    EXPECT_EQ(face.activePermissionPrompt(), u"Do you want to allow these file changes?"_s);

    face.answerPermissionRequest(RequestsViewModel::AllowOnce);
    ASSERT_TRUE(waitForRuns(1));
    QFile changed(file);
    ASSERT_TRUE(changed.open(QIODevice::ReadOnly));
    EXPECT_EQ(changed.readAll(), "one\nTWO\nand a half\nthree\n");
}

// Plan mode: the agent's question waits for the user's answer, which resumes the session as the
// next user turn; the plan file written after the run brings "Implement this plan?", and "Yes"
// sends the implementation in the mode the user had before plan mode.
TEST_F(RequestsLive, PlanQuestionsAndThePlanReadyQuestion)
{
    const QString planFile = PlanRequestController::plansFolder() + u"/live-plan.md"_s;
    const QJsonObject question{ { u"question"_s, u"Which color?"_s }, { u"header"_s, u"Color"_s },
        { u"options"_s,
            QJsonArray{ QJsonObject{ { u"label"_s, u"Red"_s }, { u"description"_s, u"warm"_s } },
                QJsonObject{ { u"label"_s, u"Blue"_s }, { u"description"_s, u"cool"_s } } } },
        { u"multiSelect"_s, false } };
    startWindow(
        QJsonObject{ { u"replies"_s,
                         QJsonArray{ toolUse(u"AskUserQuestion"_s, { { u"questions"_s, QJsonArray{ question } } }),
                             text(u"Waiting for your answer."_s) } },
            { u"prompts"_s,
                QJsonArray{
                    QJsonObject{ { u"contains"_s, u"My answer: Blue"_s },
                        { u"replies"_s,
                            QJsonArray{
                                toolUse(u"ExitPlanMode"_s,
                                    { { u"plan"_s, u"# Plan\n1. Paint it blue"_s }, { u"planFilePath"_s, planFile } }),
                                text(u"Plan: paint it blue."_s) } } },
                    QJsonObject{ { u"contains"_s, u"Let's implement this plan."_s },
                        { u"replies"_s, QJsonArray{ text(u"Implemented."_s) } } },
                } } });
    ASSERT_FALSE(HasFatalFailure());
    m_features->settings.setPermissionMode(ToolPermissionMode::Ask);
    m_features->requestsFace->togglePlanMode();
    ASSERT_EQ(m_features->settings.state().selectedPermissionMode.get(), ToolPermissionMode::Plan);

    send(u"plan the colour"_s, ToolPermissionMode::Plan);
    RequestsViewModel &face = *m_features->requestsFace;
    ASSERT_TRUE(waitUntil([&] { return face.hasActivePlanInputRequest(); }, 90s));
    EXPECT_EQ(face.activePlanInputKind(), u"clarification"_s);
    EXPECT_EQ(face.activePlanQuestion().value(u"question"_s).toString(), u"Which color?"_s);
    ASSERT_TRUE(waitForRuns(1));
    EXPECT_TRUE(face.hasActivePlanInputRequest()) << "the question waits for its answer after the run";
    const std::optional<QString> session = m_driver->lastSessionID;
    ASSERT_TRUE(session);

    face.answerPlanQuestion(u"Blue"_s);
    ASSERT_EQ(m_driver->sent.size(), 2);
    EXPECT_EQ(m_driver->sent[1].request.resumeSessionID, session);
    EXPECT_EQ(m_driver->sent[1].mode, ToolPermissionMode::Plan);
    ASSERT_TRUE(waitForRuns(2));
    EXPECT_EQ(userTurns(),
        (QStringList{ u"plan the colour"_s, u"Clarification answer (Color):\nWhich color?\n\nMy answer: Blue"_s }))
        << "the answer is the next user turn of the session";
    EXPECT_FALSE(face.hasActivePlanInputRequest()) << "no plan file yet";

    TestEnvironment::writeFile(planFile, "# Plan\n1. Paint it blue\n");
    ASSERT_TRUE(waitUntil([&] { return face.activePlanInputKind() == u"implementPlan"_s; }, 15s));
    EXPECT_EQ(face.activePlanQuestion().value(u"question"_s).toString(), u"Implement this plan?"_s);
    EXPECT_EQ(m_features->session.state().statusText.get(), u"Plan ready to implement."_s);

    face.answerPlanQuestion(u"Yes, implement this plan"_s);
    ASSERT_EQ(m_driver->sent.size(), 3);
    EXPECT_EQ(m_driver->sent[2].request.prompt, u"Let's implement this plan."_s);
    EXPECT_EQ(m_driver->sent[2].mode, ToolPermissionMode::Ask);
    EXPECT_EQ(m_driver->sent[2].request.resumeSessionID, session);
    EXPECT_EQ(m_features->settings.state().selectedPermissionMode.get(), ToolPermissionMode::Ask);
    ASSERT_TRUE(waitForRuns(3));
    EXPECT_EQ(userTurns().value(2), u"Let's implement this plan."_s) << userTurns().join(u" | "_s).toStdString();
}
