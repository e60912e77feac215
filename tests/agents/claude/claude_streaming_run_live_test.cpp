#include "agents/claude/claude_run_options.h"
#include "agents/claude/claude_streaming_run.h"
#include "event_log.h"
#include "fault_proxy.h"
#include "peers_test_support.h"
#include "process_test_support.h"
#include "qt_test_printers.h"
#include "wait_until.h"

#include <QDirIterator>
#include <QFileInfo>

#include <csignal>
#include <future>

using namespace Qt::StringLiterals;
using namespace ClaudeCLIService;
using namespace std::chrono_literals;

// Whole runs of the real, pinned `claude` through sendMessageStreaming against the loopback mock
// Anthropic server, with our built executable as the permission bridge.

namespace {

class StreamingRunLive : public AgentCliTest
{
protected:
    StreamingRunLive()
        : AgentCliTest(AgentCli::Claude, MockServer::Api::Anthropic)
    { }

    void SetUp() override
    {
        AgentCliTest::SetUp();
        forgetProbeResults();
        setPermissionBridgeExecutablePath(TestEnvironment::binaryDir() + u"/src/app/corvane"_s);
    }
    void TearDown() override
    {
        setPermissionBridgeExecutablePath(std::nullopt);
        forgetProbeResults();
    }

    StreamingRunRequest request(const QString &prompt, ToolPermissionMode mode) const
    {
        StreamingRunRequest request;
        request.prompt = prompt;
        request.projectPath = m_work;
        request.options.permissionMode = mode;
        request.options.appendSystemPrompt = u"Ask before acting."_s;
        request.options.permissionBridgeSessionID = u"LIVE-BRIDGE"_s;
        const QProcessEnvironment environment = CliEnvironment::claude(m_folders, *m_mock);
        for (const QString &name : environment.keys())
            request.environmentOverrides.insert(name, environment.value(name));
        return request;
    }

    // Where sendMessageStreaming finds the pinned claude: only its own folder is searched.
    LocationContext location() const
    {
        QProcessEnvironment environment;
        environment.insert(u"PATH"_s, QFileInfo(m_program).absolutePath());
        return { TestEnvironment::scratchHome(), environment };
    }

    // The configuration files that the attempts named, all of which must be gone after the run.
    static QStringList configFiles(const EventLog &log)
    {
        static const QRegularExpression file(u"'--mcp-config' '([^']+)'"_s);
        QStringList files;
        for (const auto &command : log.all<StreamingEvent::Command>()) {
            if (const auto match = file.match(command.text); match.hasMatch())
                files.append(match.captured(1));
        }
        return files;
    }

    static QString transcriptOf(const QString &configFolder, const QString &sessionID)
    {
        QDirIterator it(
            configFolder + u"/projects"_s, { sessionID + u".jsonl"_s }, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }
};

} // namespace

TEST_F(StreamingRunLive, StreamsTheAnswerAndReturnsTheFinalText)
{
    ASSERT_TRUE(startMock({ .arguments = { u"--text"_s, u"Hello from the mock."_s, u"--chunk"_s, u"6"_s } }));
    EventLog log;
    const auto result
        = sendMessageStreaming(request(u"say hello"_s, ToolPermissionMode::Ask), log.handler(), location());

    ASSERT_TRUE(result) << userMessage(result.error()).toStdString();
    EXPECT_EQ(*result, u"Hello from the mock."_s);
    QString streamed;
    for (const auto &delta : log.all<StreamingEvent::AssistantDelta>())
        streamed += delta.text;
    EXPECT_EQ(streamed, u"Hello from the mock."_s);
    EXPECT_GE(log.all<StreamingEvent::AssistantDelta>().size(), 3) << "the answer arrives in pieces";
    const auto modes = log.all<StreamingEvent::PermissionBridgeModeChanged>();
    ASSERT_EQ(modes.size(), 1);
    EXPECT_EQ(modes[0].mode, PermissionBridgeMode::NativeMCP);
    const auto events = log.events();
    EXPECT_TRUE(events[events.size() - 2].as<StreamingEvent::Completed>());
    ASSERT_TRUE(events.last().as<StreamingEvent::ResultText>());
    EXPECT_EQ(events.last().as<StreamingEvent::ResultText>()->text, u"Hello from the mock."_s);

    const QStringList files = configFiles(log);
    ASSERT_EQ(files.size(), 1) << "one attempt with the bridge";
    EXPECT_FALSE(QFile::exists(files[0]));
}

// A stream the network breaks off mid-answer is asked for again by the CLI: the text of the broken
// attempt is taken back when the retry starts, so what the events build is the CLI's own result.
TEST_F(StreamingRunLive, AnAnswerBrokenOffAndRetriedArrivesOnce)
{
    QStringList words;
    for (int i = 0; i < 1500; ++i)
        words.append(u"word%1"_s.arg(i));
    const QString answer = words.join(u' ');
    ASSERT_TRUE(startMock({ .arguments = { u"--text"_s, answer, u"--chunk"_s, u"40"_s, u"--delay-ms"_s, u"2"_s } }));
    const std::unique_ptr<FaultProxy> proxy = FaultProxy::start(m_mock->port(), 3000);
    ASSERT_TRUE(proxy);
    StreamingRunRequest broken = request(u"say the words"_s, ToolPermissionMode::Ask);
    broken.environmentOverrides.insert(u"ANTHROPIC_BASE_URL"_s, proxy->baseUrl());
    // A proxy that failed to break the stream would stall the run: it fails instead.
    broken.environmentOverrides.insert(u"CLAUDE_STREAM_IDLE_TIMEOUT_MS"_s, u"30000"_s);
    EventLog log;
    const auto result = sendMessageStreaming(broken, log.handler(), location());

    ASSERT_TRUE(result) << userMessage(result.error()).toStdString();
    EXPECT_EQ(proxy->droppedReplies(), 1);
    EXPECT_EQ(*result, answer);
    QString built;
    int discarded = 0;
    for (const StreamingEvent &event : log.events()) {
        if (const auto *delta = event.as<StreamingEvent::AssistantDelta>())
            built += delta->text;
        if (const auto *retry = event.as<StreamingEvent::JsonEvent>(); retry && retry->discardedText) {
            ASSERT_TRUE(built.endsWith(*retry->discardedText));
            built.chop(retry->discardedText->size());
            ++discarded;
        }
    }
    // Once, when the broken attempt had streamed part of the answer before the break (a loaded
    // machine can see the break first).
    EXPECT_LE(discarded, 1);
    EXPECT_EQ(built, answer);
    ASSERT_TRUE(log.events().last().as<StreamingEvent::ResultText>());
    EXPECT_EQ(log.events().last().as<StreamingEvent::ResultText>()->text, answer);
}

TEST_F(StreamingRunLive, AutoModeWritesTheFileAndReportsTheEdit)
{
    ASSERT_TRUE(startMock({ .scenario = u"write"_s }));
    EventLog log;
    const auto result
        = sendMessageStreaming(request(u"write the file"_s, ToolPermissionMode::Auto), log.handler(), location());

    ASSERT_TRUE(result) << userMessage(result.error()).toStdString();
    EXPECT_EQ(*result, u"Done: the file is written."_s);
    const QString file = m_work + u"/hello.txt"_s;
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the file is on disk";
    EXPECT_EQ(written.readAll(), "hello from the mock\n");
    const auto edits = log.all<StreamingEvent::FileEdited>();
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits[0].edit.path, file);
    EXPECT_EQ(edits[0].edit.createdContent, u"hello from the mock\n"_s);
    for (const QString &config : configFiles(log))
        EXPECT_FALSE(QFile::exists(config));
}

TEST_F(StreamingRunLive, ResumeContinuesTheSessionAndGrowsItsTranscript)
{
    ASSERT_TRUE(startMock({ .arguments = { u"--text"_s, u"Noted."_s } }));
    EventLog first;
    ASSERT_TRUE(sendMessageStreaming(request(u"remember 42"_s, ToolPermissionMode::Plan), first.handler(), location()));
    const auto sessions = first.all<StreamingEvent::SessionID>();
    ASSERT_FALSE(sessions.isEmpty());
    const QString session = sessions.last().id;
    const QString transcript = transcriptOf(m_folders.claudeConfig, session);
    ASSERT_FALSE(transcript.isEmpty()) << "no transcript for " << session.toStdString();
    const qsizetype recordsBefore = CliRunner::readJsonLines(transcript).size();

    StreamingRunRequest resumed = request(u"what did I ask you to remember?"_s, ToolPermissionMode::Plan);
    resumed.sessionID = session;
    EventLog second;
    const auto result = sendMessageStreaming(resumed, second.handler(), location());
    ASSERT_TRUE(result) << userMessage(result.error()).toStdString();

    const auto commands = second.all<StreamingEvent::Command>();
    ASSERT_EQ(commands.size(), 1);
    EXPECT_TRUE(commands[0].text.contains(u"'--resume' '"_s + session + u'\''));
    const auto secondSessions = second.all<StreamingEvent::SessionID>();
    ASSERT_FALSE(secondSessions.isEmpty());
    EXPECT_EQ(secondSessions.last().id, session);
    const QList<QJsonObject> records = CliRunner::readJsonLines(transcript);
    EXPECT_GT(records.size(), recordsBefore);
    const auto asked = std::any_of(records.cbegin() + recordsBefore, records.cend(), [](const QJsonObject &record) {
        return record.value("type"_L1) == "user"_L1
            && record.value("message"_L1)["content"_L1].toString() == "what did I ask you to remember?"_L1;
    });
    EXPECT_TRUE(asked) << "the second prompt is in the same transcript";
}

TEST_F(StreamingRunLive, PromptsReachTheModelAsTheyAre)
{
    // One that reads like options, and one longer than the system takes as a single argument.
    QString large;
    for (int line = 0; large.size() < 300'000; ++line)
        large += u"%1 - item \u00e9 with \"quotes\" and $HOME\n"_s.arg(line);
    const QStringList prompts{ u"-x --help"_s, large };
    ASSERT_TRUE(startMock({ .arguments = { u"--text"_s, u"Read it."_s }, .keepRequestBodies = true }));

    for (const QString &prompt : prompts) {
        EventLog log;
        const auto result = sendMessageStreaming(request(prompt, ToolPermissionMode::Ask), log.handler(), location());
        ASSERT_TRUE(result) << userMessage(result.error()).toStdString();
        EXPECT_EQ(*result, u"Read it."_s);
        EXPECT_EQ(log.all<StreamingEvent::Command>().size(), 1) << "no retry";
        EXPECT_EQ(log.all<StreamingEvent::PermissionBridgeModeChanged>().size(), 1) << "the bridge stays";
        EXPECT_FALSE(log.has<StreamingEvent::Failed>());
    }

    // The user's own words are the last text block of the one user message of each run's model
    // request (the CLI puts its reminders before them); side requests offer no tools.
    QStringList received;
    for (const QJsonObject &body : m_mock->requestBodies()) {
        QJsonArray users;
        for (const QJsonValue &message : body.value("messages"_L1).toArray()) {
            if (message["role"_L1] == "user"_L1)
                users.append(message);
        }
        if (users.size() != 1 || body.value("tools"_L1).toArray().isEmpty())
            continue;
        const QJsonArray blocks = users.first()["content"_L1].toArray();
        received.append(blocks.isEmpty() ? QString() : blocks.last()["text"_L1].toString());
    }
    ASSERT_EQ(received.size(), prompts.size());
    EXPECT_EQ(received[0], prompts[0]);
    EXPECT_TRUE(received[1] == prompts[1])
        << "the large prompt arrived with " << received[1].size() << " of " << prompts[1].size() << " characters";
}

TEST_F(StreamingRunLive, SignInPhrasesJudgeOnlyAFailedRun)
{
    const QString answer = u"The endpoint returns 401 Unauthorized when the token is missing."_s;
    ASSERT_TRUE(startMock({ .arguments = { u"--text"_s, answer } }));

    EventLog answered;
    const auto result
        = sendMessageStreaming(request(u"why 401?"_s, ToolPermissionMode::Ask), answered.handler(), location());
    ASSERT_TRUE(result) << userMessage(result.error()).toStdString();
    EXPECT_EQ(*result, answer);
    EXPECT_FALSE(answered.has<StreamingEvent::Failed>());
    ASSERT_TRUE(answered.events().last().as<StreamingEvent::ResultText>());

    // Without a key the CLI answers with its own sign-in failure.
    StreamingRunRequest signedOut = request(u"why 401?"_s, ToolPermissionMode::Ask);
    signedOut.environmentOverrides.insert(u"ANTHROPIC_API_KEY"_s, QString());
    EventLog failed;
    const auto refused = sendMessageStreaming(signedOut, failed.handler(), location());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, AgentCLIError::Kind::NotLoggedIn) << userMessage(refused.error()).toStdString();
    ASSERT_TRUE(failed.events().last().as<StreamingEvent::Failed>());
}

TEST_F(StreamingRunLive, InvalidThinkingSignatureOfAResumedSessionStartsAFreshOne)
{
    // The API's answer when the reasoning of an earlier turn no longer verifies.
    const QJsonObject signatureError{ { u"error"_s,
        QJsonObject{ { u"status"_s, 400 }, { u"type"_s, u"invalid_request_error"_s },
            { u"message"_s, u"messages.1.content.0: Invalid `signature` in `thinking` block"_s } } } };
    const QJsonObject thoughtAnswer{ { u"content"_s,
        QJsonArray{ QJsonObject{ { u"type"_s, u"thinking"_s }, { u"thinking"_s, u"Let me think."_s } },
            QJsonObject{ { u"type"_s, u"text"_s }, { u"text"_s, u"Thought it over."_s } } } } };
    ASSERT_TRUE(startMock({ .scenario = u"script"_s,
        .script = { { u"replies"_s, QJsonArray{ thoughtAnswer } },
            { u"prompts"_s,
                QJsonArray{ QJsonObject{ { u"contains"_s, u"again"_s }, { u"resumed"_s, true },
                    { u"replies"_s, QJsonArray{ signatureError } } } } } } }));

    EventLog first;
    ASSERT_TRUE(sendMessageStreaming(request(u"think"_s, ToolPermissionMode::Plan), first.handler(), location()));
    ASSERT_FALSE(first.all<StreamingEvent::SessionID>().isEmpty());
    const QString session = first.all<StreamingEvent::SessionID>().last().id;

    StreamingRunRequest resumed = request(u"think again"_s, ToolPermissionMode::Plan);
    resumed.sessionID = session;
    EventLog second;
    const auto result = sendMessageStreaming(resumed, second.handler(), location());
    ASSERT_TRUE(result) << userMessage(result.error()).toStdString();
    EXPECT_EQ(*result, u"Thought it over."_s);

    const auto commands = second.all<StreamingEvent::Command>();
    ASSERT_EQ(commands.size(), 2);
    EXPECT_TRUE(commands[0].text.contains(u"'--resume' '"_s + session + u'\''));
    EXPECT_FALSE(commands[1].text.contains(u"--resume"_s));
    const auto milestones = second.all<StreamingEvent::JsonEvent>();
    EXPECT_EQ(std::count_if(milestones.cbegin(), milestones.cend(),
                  [](const auto &milestone) { return milestone.kind == MilestoneKind::SessionReset; }),
        1);
    ASSERT_FALSE(second.all<StreamingEvent::SessionID>().isEmpty());
    EXPECT_NE(second.all<StreamingEvent::SessionID>().last().id, session) << "the answer comes from a new session";
}

// A CLI killed mid-answer (a crash, the out-of-memory killer) fails the run with how it ended: the
// half of the answer it had streamed is no reason.
TEST_F(StreamingRunLive, ACliKilledMidAnswerIsReportedAsStoppedUnexpectedly)
{
    const QString partial = u"Here is the first half of the answer,"_s;
    // The answer streams, then the mock holds the message open until the CLI is gone.
    ASSERT_TRUE(startMock({ .scenario = u"script"_s,
        .script = { { u"replies"_s,
            QJsonArray{ QJsonObject{
                { u"content"_s, QJsonArray{ QJsonObject{ { u"type"_s, u"text"_s }, { u"text"_s, partial } } } },
                { u"hold_ms"_s, 240'000 } } } } },
        .arguments = { u"--chunk"_s, u"8"_s } }));
    StreamingRunRequest killed = request(u"answer me"_s, ToolPermissionMode::Ask);
    EventLog log;
    auto run = std::async(std::launch::async, [&] { return sendMessageStreaming(killed, log.handler(), location()); });
    const auto streamed = [&] {
        QString text;
        for (const auto &delta : log.all<StreamingEvent::AssistantDelta>())
            text += delta.text;
        return text;
    };
    ASSERT_TRUE(waitUntil([&] { return streamed() == partial; }, 90s)) << streamed().toStdString();

    pid_t cli = 0;
    const QHash<pid_t, QByteArray> children = childProcessesOf(::getpid());
    for (auto it = children.cbegin(); it != children.cend(); ++it) {
        if (it.value().contains(m_program.toUtf8()))
            cli = it.key();
    }
    ASSERT_GT(cli, 0) << "the run's claude is a child of the test";
    ASSERT_EQ(::kill(cli, SIGKILL), 0);
    ASSERT_EQ(run.wait_for(60s), std::future_status::ready);

    const auto result = run.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, AgentCLIError::Kind::CommandFailed);
    EXPECT_TRUE(result.error().detail.startsWith(u"Claude CLI stopped unexpectedly: ended by signal 9 (SIGKILL)."_s))
        << result.error().detail.toStdString();
    EXPECT_FALSE(result.error().detail.contains(partial));
    ASSERT_TRUE(log.events().last().as<StreamingEvent::Failed>());
    EXPECT_EQ(log.events().last().as<StreamingEvent::Failed>()->reason, result.error().detail);
    EXPECT_FALSE(log.has<StreamingEvent::Completed>());
}
