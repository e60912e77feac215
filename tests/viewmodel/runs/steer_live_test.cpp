// Runs of a window that are steered, through the real claude against the
// loopback mock.

#include "live_run_support.h"
#include "qt_test_printers.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/flows/steer_controller.h"
#include "viewmodel/lookups/conversation_context.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/stream_event_buffer.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/session_list_loader.h"
#include "viewmodel/threads/threads.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

using namespace std::chrono_literals;

namespace {

bool showsText(const QList<ChatMessage> &messages, const QString &text)
{
    return std::ranges::any_of(messages, [&](const ChatMessage &message) { return message.text.contains(text); });
}

class SteerLive : public LiveRunWindow
{
protected:
    void startScripted(const QJsonObject &script)
    {
        startWindowWith({ .scenario = u"script"_s, .script = script, .keepRequestBodies = true });
        m_vm->settingsFeature().setPermissionMode(ToolPermissionMode::FullAccess);
    }

    bool running() const
    {
        return !m_vm->activityFeature().state().activeThreadIDs.get().isEmpty()
            || !m_vm->activityFeature().state().pendingRunByComposingContext.isEmpty();
    }
};

} // namespace

// A steer while the mock holds the answer: the run ends quietly, and the steer text goes to the
// same session, whose next request carries the earlier turn and the steer.
TEST_F(SteerLive, ASteerCancelsQuietlyAndResumesTheSameSession)
{
    const QJsonObject script{ { u"replies"_s, QJsonArray{ textReply(u"Fallback."_s) } },
        { u"prompts"_s,
            QJsonArray{ QJsonObject{ { u"contains"_s, u"STEER-TEXT"_s },
                            { u"replies"_s, QJsonArray{ textReply(u"Steered answer."_s) } } },
                QJsonObject{ { u"contains"_s, u"FIRST-QUESTION"_s },
                    { u"replies"_s, QJsonArray{ textReply(u"Too late."_s, 60000) } } } } } };
    ASSERT_NO_FATAL_FAILURE(startScripted(script));

    send(u"FIRST-QUESTION about the notes"_s);
    ASSERT_EQ(m_vm->runsFeature().state().runs.size(), 1);
    const QUuid firstRun = m_vm->runsFeature().state().runs.cbegin().key();
    std::optional<QString> session;
    // The CLI reports its session, then waits for the held answer.
    ASSERT_TRUE(waitUntil(
        [&] {
            session = m_vm->conversationContext().sessionIDForRun(firstRun);
            return session && !m_mock->requestBodies().isEmpty();
        },
        120s));

    m_vm->steerController().steerRun(u"  STEER-TEXT keep it short \n"_s);
    EXPECT_EQ(m_vm->sessionFeature().state().statusText.get(), u"Steering Claude\u2026"_s);
    EXPECT_FALSE(m_vm->runsFeature().state().runs.contains(firstRun));
    ASSERT_TRUE(waitUntil([&] { return showsText(m_vm->messagesFeature().list(), u"Steered answer."_s); }, 120s));
    ASSERT_TRUE(waitForRunsToEnd());
    EXPECT_FALSE(showsText(m_vm->messagesFeature().list(), u"Run cancelled by user."_s));

    // Both runs belong to the one session: the first ended cancelled without the loud notice.
    const QList<AgentRunRecord> runs = storedRuns(*session);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].runID.compare(firstRun.toString(QUuid::WithoutBraces), Qt::CaseInsensitive), 0);
    EXPECT_EQ(runs[0].status, AgentRunStatus::Cancelled);
    for (const AgentRunLogEntry &entry : runs[0].logEntries)
        EXPECT_NE(entry.text, u"Run cancelled by user."_s);
    EXPECT_EQ(runs[1].status, AgentRunStatus::Completed);
    EXPECT_EQ(
        m_vm->conversationFeature().state().selectedThread.get().value_or(ClaudeThreadSummary()).sessionID, *session);

    // The mock's last request carried the first question and the steer.
    const QString last = QString::fromUtf8(QJsonDocument(m_mock->requestBodies().last()).toJson());
    EXPECT_TRUE(last.contains(u"FIRST-QUESTION"_s));
    EXPECT_TRUE(last.contains(u"STEER-TEXT keep it short"_s));
}

// Enter pressed after the answer has come and the CLI has exited, while the run's end is still on
// its way to the window: the run is recorded as it ended, the message starts the next turn of the
// session, and a window opened afterwards over the same thread shows every answer.
TEST_F(SteerLive, AMessageSentAsTheRunEndsStartsTheNextTurnAndKeepsEveryAnswer)
{
    const QString release = TestEnvironment::scratchHome() + u"/release-first-answer"_s;
    QJsonObject firstAnswer = textReply(u"First answer about the notes."_s);
    firstAnswer.insert(u"hold_until_file"_s, release);
    const QJsonObject script{
        { u"replies"_s, QJsonArray{ textReply(u"Fallback."_s) } },
        { u"prompts"_s,
            QJsonArray{ QJsonObject{ { u"contains"_s, u"THIRD-QUESTION"_s },
                            { u"replies"_s, QJsonArray{ textReply(u"Third answer about the notes."_s) } } },
                QJsonObject{ { u"contains"_s, u"SECOND-QUESTION"_s },
                    { u"replies"_s, QJsonArray{ textReply(u"Second answer about the notes."_s) } } },
                QJsonObject{ { u"contains"_s, u"FIRST-QUESTION"_s }, { u"replies"_s, QJsonArray{ firstAnswer } } } } }
    };
    ASSERT_NO_FATAL_FAILURE(startScripted(script));

    send(u"FIRST-QUESTION about the notes"_s);
    ASSERT_EQ(m_vm->runsFeature().state().runs.size(), 1);
    const QUuid firstRun = m_vm->runsFeature().state().runs.cbegin().key();
    std::optional<QString> session;
    ASSERT_TRUE(waitUntil(
        [&] {
            session = m_vm->conversationContext().sessionIDForRun(firstRun);
            return session && !m_mock->requestBodies().isEmpty();
        },
        120s));

    // From here the window takes no events until Enter is pressed: the answer is let go, and the
    // CLI exits and its run's end is handed to the window, which has not taken it yet.
    const std::shared_ptr<StreamEventBuffer> buffer = m_vm->runsFeature().state().runs[firstRun].eventBuffer;
    ASSERT_TRUE(buffer);
    {
        QFile file(release);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A wait for the real CLI's end that handles no events (waitUntil would hand them to the window).
    QDeadlineTimer limit(120s);
    while (!buffer->hasEnded() && !limit.hasExpired())
        QThread::msleep(5);
    ASSERT_TRUE(buffer->hasEnded());
    ASSERT_TRUE(m_vm->runsFeature().state().runs.contains(firstRun));
    m_vm->composerController().setComposerText(u"SECOND-QUESTION about the notes"_s);
    m_vm->runs()->submitFromTextView();

    ASSERT_TRUE(waitUntil(
        [&] { return showsText(m_vm->messagesFeature().list(), u"Second answer about the notes."_s); }, 120s));
    ASSERT_TRUE(waitForRunsToEnd());
    send(u"THIRD-QUESTION about the notes"_s);
    ASSERT_TRUE(
        waitUntil([&] { return showsText(m_vm->messagesFeature().list(), u"Third answer about the notes."_s); }, 120s));
    ASSERT_TRUE(waitForRunsToEnd());

    const QList<AgentRunRecord> runs = storedRuns(*session);
    ASSERT_EQ(runs.size(), 3);
    for (const AgentRunRecord &run : runs)
        EXPECT_EQ(run.status, AgentRunStatus::Completed) << run.runID.toStdString();
    EXPECT_EQ(runs[0].runID.compare(firstRun.toString(QUuid::WithoutBraces), Qt::CaseInsensitive), 0);
    EXPECT_TRUE(runs[0].finalSummary.contains(u"First answer about the notes."_s));

    // A window opened afterwards reads the thread back from the transcript and the run records.
    const std::optional<QString> threadID = m_vm->conversationFeature().state().selectedThreadID.get();
    ASSERT_TRUE(threadID);
    m_vm.reset();
    settleBackgroundWork();
    Services services = m_ports.services();
    services.clock = &Clock::system();
    services.agentRunStore = m_store;
    m_vm = std::make_unique<AppViewModel>(services);
    m_vm->sessionFeature().setAuthState(ClaudeAuth::Authenticated{});
    m_vm->metadataFeature().load();
    m_vm->sessionListLoader().reloadSessions();
    ASSERT_TRUE(waitUntil([&] { return m_vm->threadsFeature().threadSummaryForID(*threadID).has_value(); }, 60s));
    m_vm->threadsFeature().selectThread(*threadID);
    ASSERT_TRUE(waitUntil(
        [&] {
            return !m_vm->conversationFeature().state().loadingThreadID.get()
                && !m_vm->messagesFeature().list().isEmpty();
        },
        60s));
    const QList<ChatMessage> shown = m_vm->messagesFeature().list();
    for (const QString &answer :
        { u"First answer about the notes."_s, u"Second answer about the notes."_s, u"Third answer about the notes."_s })
        EXPECT_TRUE(showsText(shown, answer)) << answer.toStdString();
}
