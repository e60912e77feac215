#include "agent_clis.h"
#include "agents/claude/claude_streaming_run.h"
#include "agents/claude/detail/claude_process_runner.h"
#include "agents/claude/detail/stream_json_parser.h"
#include "cli_environment.h"
#include "mock_server.h"
#include "test_environment.h"
#include "wait_until.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>

#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace ClaudeCLIService;

// The real, pinned `claude` run through the runner and the stream parser against the project's
// loopback mock Anthropic server.

namespace {

class ClaudeLive : public testing::Test
{
protected:
    void SetUp() override
    {
        const auto program = AgentClis::executable(AgentCli::Claude);
        ASSERT_TRUE(program) << program.error().toStdString();
        m_claude = *program;
        m_work = TestEnvironment::scratchHome() + u"/projects/app"_s;
        QDir().mkpath(m_work);
    }

    bool startMock(const MockServer::Options &options)
    {
        auto mock = MockServer::start(MockServer::Api::Anthropic, TestEnvironment::scratchHome() + u"/mock"_s, options);
        if (!mock) {
            ADD_FAILURE() << mock.error().toStdString();
            return false;
        }
        m_mock = std::move(*mock);
        return true;
    }

    // Runs one attempt as the streaming run starts its first one: its arguments from the run's own
    // builders, the prompt on standard input; the events collected.
    std::expected<ChildExit, ChildProcessError> runAttempt(const QString &prompt)
    {
        const QProcessEnvironment cliEnvironment = CliEnvironment::claude(CliFolders::ofRunningTest(), *m_mock);
        QHash<QString, QString> overrides;
        for (const QString &name : cliEnvironment.keys())
            overrides.insert(name, cliEnvironment.value(name));
        const EventHandler onEvent = [this](const StreamingEvent &event) {
            const QMutexLocker locker(&m_lock);
            m_events.append(event);
        };
        const StreamOutputMode output = StreamOutputMode::StreamJsonWithPartialMessages;
        auto built = buildRunOptionArguments(m_claude, RunOptionInputs{}, attemptArguments(output));
        if (!built) {
            ADD_FAILURE() << userMessage(built.error()).toStdString();
            return std::unexpected(ChildProcessError::CannotStart);
        }
        return runClaudeProcess(
            m_claude, built->arguments, m_work, overrides, m_runID,
            [&](QByteArrayView line) { parseStreamLine(line, output, onEvent, m_capture, m_runID); },
            [&](QByteArrayView line) { handleStderrLine(line, m_capture, onEvent); },
            { .standardInput = prompt.toUtf8(), .timeLimit = std::nullopt });
    }

    // The events as debug text, ids replaced by a placeholder and the "Thinking" milestones of
    // lines without text left out, so the sequence does not depend on the ids a run gets.
    QStringList eventSequence() const
    {
        const QMutexLocker locker(&m_lock);
        QStringList sequence;
        for (const StreamingEvent &event : m_events) {
            if (const auto *milestone = event.as<StreamingEvent::JsonEvent>();
                milestone && milestone->summary == u"Thinking"_s)
                continue;
            if (event.as<StreamingEvent::SessionID>() || event.as<StreamingEvent::AssistantMessageID>())
                sequence.append(u"[\"%1\",\"<id>\"]"_s.arg(event.name()));
            else
                sequence.append(event.debugText());
        }
        return sequence;
    }

    QString m_claude;
    QString m_work;
    std::unique_ptr<MockServer> m_mock;
    QUuid m_runID = QUuid::createUuid();
    AttemptCapture m_capture;
    mutable QMutex m_lock;
    QList<StreamingEvent> m_events;
};

} // namespace

TEST_F(ClaudeLive, StreamsTheAnswerAsEvents)
{
    ASSERT_TRUE(startMock({ .arguments = { u"--text"_s, u"Hello from the mock."_s, u"--chunk"_s, u"8"_s } }));
    const auto exit = runAttempt(u"say hello"_s);
    ASSERT_TRUE(exit) << userMessage(exit.error()).toStdString();

    EXPECT_EQ(exit->status, 0) << m_capture.errorOutput().toStdString();
    EXPECT_EQ(eventSequence(),
        (QStringList{ uR"(["sessionID","<id>"])"_s, uR"(["assistantDelta","Hello fr"])"_s,
            uR"(["assistantDelta","om the m"])"_s, uR"(["assistantDelta","ock."])"_s,
            uR"(["assistantMessageID","<id>"])"_s, uR"(["assistantSnapshot","Hello from the mock."])"_s,
            uR"(["jsonEvent","result","Summarizing response"])"_s, uR"(["resultText","Hello from the mock."])"_s }));
    EXPECT_EQ(m_capture.resultText(), u"Hello from the mock."_s);
    EXPECT_TRUE(m_capture.sessionID());
    EXPECT_EQ(judgedExitStatus(exit->status, m_capture), 0);
    EXPECT_FALSE(isProcessRunning(m_runID));
}

TEST_F(ClaudeLive, AnApiErrorFailsTheAttempt)
{
    ASSERT_TRUE(startMock({ .scenario = u"error"_s }));
    const auto exit = runAttempt(u"say hello"_s);
    ASSERT_TRUE(exit) << userMessage(exit.error()).toStdString();

    const QStringList sequence = eventSequence();
    EXPECT_TRUE(sequence.contains(u"[\"jsonEvent\",\"api_retry\",\"API error 529 (overloaded), retrying (1 of 1)\"]"_s))
        << sequence.join(u'\n').toStdString();
    ASSERT_FALSE(sequence.isEmpty());
    EXPECT_TRUE(sequence.last().startsWith(u"[\"failed\",\"API Error: 529"_s)) << sequence.last().toStdString();
    EXPECT_TRUE(m_capture.errorResultReason());
    EXPECT_NE(judgedExitStatus(exit->status, m_capture), 0);
    EXPECT_NE(judgedExitStatus(0, m_capture), 0) << "an error result must not pass for success";
}

TEST_F(ClaudeLive, StopEndsTheRunMidStream)
{
    ASSERT_TRUE(startMock(
        { .arguments = { u"--text"_s, QString(400, u'x'), u"--chunk"_s, u"1"_s, u"--delay-ms"_s, u"50"_s } }));
    auto run = std::async(std::launch::async, [this] { return runAttempt(u"say a lot"_s); });
    const auto streaming = [this] {
        const QMutexLocker locker(&m_lock);
        return std::any_of(m_events.cbegin(), m_events.cend(),
            [](const StreamingEvent &event) { return event.as<StreamingEvent::AssistantDelta>(); });
    };
    ASSERT_TRUE(waitUntil(streaming, 60s)) << "no text arrived";

    QElapsedTimer timer;
    timer.start();
    terminateProcess(m_runID);
    ASSERT_EQ(run.wait_for(10s), std::future_status::ready) << "the stopped claude did not end";
    const auto exit = run.get();
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->stopped);
    EXPECT_NE(m_capture.resultText(), QString(400, u'x')) << "the stopped run finished its answer";
    EXPECT_FALSE(isProcessRunning(m_runID));
}
