#include "agent_clis.h"
#include "built_features.h"
#include "cli_environment.h"
#include "cli_run.h"
#include "mock_server.h"
#include "platform/file_system_change_watcher.h"
#include "qt_test_printers.h"
#include "thread_list_fixture.h"
#include "viewmodel/conversation/selection_controller.h"
#include "viewmodel/messages/message_list_model.h"
#include "viewmodel/transcripts/transcript_sync_controller.h"

#include <QtConcurrent>

using namespace std::chrono_literals;

namespace {

bool showsText(const QList<ChatMessage> &messages, const QString &text)
{
    return std::ranges::any_of(messages, [&](const ChatMessage &message) { return message.text.contains(text); });
}

// The watches with their real neighbours: they reconcile the permission requests and lay runs
// over what they read.
class TranscriptSync : public ThreadList
{
protected:
    void SetUp() override
    {
        const auto program = AgentClis::executable(AgentCli::Claude);
        ASSERT_TRUE(program) << program.error().toStdString();
        m_program = *program;
        m_work = TestEnvironment::scratchHome() + u"/projects/app"_s;
        QDir().mkpath(m_work);
    }

    std::unique_ptr<MockServer> startMock(const QString &text)
    {
        auto mock = MockServer::start(MockServer::Api::Anthropic, TestEnvironment::scratchHome() + u"/mock"_s,
            { .scenario = u"text"_s, .arguments = { u"--text"_s, text } });
        if (!mock) {
            ADD_FAILURE() << mock.error().toStdString();
            return nullptr;
        }
        return std::move(*mock);
    }

    CliRun claudeRun(const MockServer &mock, const QString &prompt, const QStringList &more = {}) const
    {
        return { m_program,
            QStringList{ u"-p"_s, prompt, u"--output-format"_s, u"stream-json"_s, u"--verbose"_s } + more, m_work,
            CliEnvironment::claude(CliFolders::ofRunningTest(), mock) };
    }

    QString m_program;
    QString m_work;
};

} // namespace

// The CLI, run in a terminal beside the window, answers another turn of the thread the window
// shows: the turn appears in the selected thread while the window does nothing, and the window
// reads the transcript again only because the file changed.
TEST_F(TranscriptSync, TheSelectedThreadShowsTurnsAnotherProcessAppends)
{
    auto mock = startMock(u"first answer"_s);
    ASSERT_TRUE(mock);
    const CliRunResult first = CliRunner::run(claudeRun(*mock, u"first question"_s));
    ASSERT_EQ(first.exitCode, 0) << first.describe().toStdString();
    const QString sessionID = first.jsonLines().first().value("session_id"_L1).toString();

    auto window = open<Built<StreamFeatures>>();
    reload(window->threads, window->session);
    std::optional<ClaudeThreadSummary> thread;
    for (const ClaudeThreadSummary &listed : listedThreads(window->threads)) {
        if (listed.sessionID == sessionID)
            thread = listed;
    }
    ASSERT_TRUE(thread);
    const ConversationState &conversation = window->conversation.state();
    window->threads.selectThread(thread->id);
    ASSERT_TRUE(waitUntil([&] {
        ports.clock->runDue();
        return !conversation.loadingThreadID.get() && showsText(window->messages.list(), u"first answer"_s);
    }));
    settle();
    const int readsBefore = ports.transcripts->reads(thread->id);

    // Unrelated files in the folder do not make the window read the thread again.
    const std::shared_ptr<FileSystemChangeWatcher> watcher = window->transcripts.state().selectedTranscriptWatcher;
    ASSERT_TRUE(watcher);
    TestEnvironment::writeFile(QFileInfo(thread->transcriptPath).path() + u"/notes.txt"_s, "unrelated");
    // The watcher has read the folder's events and holds no call for them.
    ASSERT_TRUE(waitUntil([&] { return !watcher->watches().callPending; }));
    settle();
    EXPECT_EQ(ports.transcripts->reads(thread->id), readsBefore);

    auto second = startMock(u"second answer"_s);
    ASSERT_TRUE(second);
    QFuture<CliRunResult> resumed = QtConcurrent::run(
        [run = claudeRun(*second, u"second question"_s, { u"--resume"_s, sessionID })] { return CliRunner::run(run); });
    ASSERT_TRUE(
        waitUntil([&] { return showsText(window->messages.list(), u"second answer"_s); }, std::chrono::seconds(60)));
    EXPECT_TRUE(showsText(window->messages.list(), u"second question"_s));
    EXPECT_TRUE(showsText(window->messages.list(), u"first answer"_s));
    EXPECT_GT(ports.transcripts->reads(thread->id), readsBefore);
    resumed.waitForFinished();
    EXPECT_EQ(resumed.result().exitCode, 0) << resumed.result().describe().toStdString();
    EXPECT_EQ(window->messages.model()->count(), window->messages.list().size());

    // Selecting nothing ends the watch.
    window->threads.selectThread(std::nullopt);
    EXPECT_FALSE(window->transcripts.state().selectedTranscriptWatcher);
}

// Events enqueued in one turn are handled by one drain, in order; an event a handler enqueues goes
// to the next drain; stopping a watch removes its queued events and keeps the others in order.
TEST_F(TranscriptSync, TheRealtimeQueueDrainsOnceInOrderAndStopsRemoveOnlyTheirEvents)
{
    auto window = open<Built<StreamFeatures>>();
    TranscriptSyncController &sync = window->transcripts;
    const TranscriptWatchState &watches = window->transcripts.state();
    const QUuid runA = QUuid::createUuid();
    const QUuid runB = QUuid::createUuid();
    using Payload = TranscriptRealtimeEventPayload;
    sync.enqueueTranscriptRealtimeEvent({ Payload::LiveRefresh{ runA, false } });
    sync.enqueueTranscriptRealtimeEvent({ Payload::PostRelayRefresh{ u"t1"_s, false } });
    sync.enqueueTranscriptRealtimeEvent({ Payload::LiveRefresh{ runB, true } });
    sync.enqueueTranscriptRealtimeEvent({ Payload::LiveRefresh{ runA, true } });
    EXPECT_TRUE(watches.transcriptRealtimeDrainScheduled);

    sync.stopLiveTranscriptWatch(runA);
    ASSERT_EQ(watches.transcriptRealtimeEventQueue.size(), 2);
    EXPECT_EQ(
        watches.transcriptRealtimeEventQueue.at(0).payload, (Payload{ Payload::PostRelayRefresh{ u"t1"_s, false } }));
    EXPECT_EQ(watches.transcriptRealtimeEventQueue.at(0).sequence, 2u);
    EXPECT_EQ(watches.transcriptRealtimeEventQueue.at(1).payload, (Payload{ Payload::LiveRefresh{ runB, true } }));
    sync.stopPostRelayTranscriptWatch(u"t1"_s);
    ASSERT_EQ(watches.transcriptRealtimeEventQueue.size(), 1);

    // Events of watches that do not exist are dropped by their decisions.
    QCoreApplication::processEvents();
    EXPECT_TRUE(watches.transcriptRealtimeEventQueue.isEmpty());
    EXPECT_FALSE(watches.transcriptRealtimeDrainScheduled);
}

TEST_F(TranscriptSync, APostRelayWatchOfAnUnreadableTranscriptEndsAtTheIdleLimit)
{
    auto window = open<Built<StreamFeatures>>();
    ClaudeThreadSummary thread;
    thread.id = u"s1::subagent::a1"_s;
    thread.sessionID = u"a1"_s;
    thread.kind = ClaudeThreadKind::Subagent;
    thread.parentSessionID = u"s1"_s;
    thread.projectPath = m_work;
    thread.transcriptPath = TestEnvironment::scratchHome() + u"/missing/agent-a1.jsonl"_s;
    // Listed under its parent, as the thread list shows a subagent.
    const ClaudeThreadSummary parent{
        .id = u"s1"_s, .sessionID = u"s1"_s, .projectPath = m_work, .modifiedAt = ports.clock->now()
    };
    window->threads.showLoadedList({ { m_work, u"app"_s, m_work, { parent, thread } } });
    ASSERT_TRUE(window->threads.threadSummaryForID(thread.id));
    TranscriptSyncController &sync = window->transcripts;
    const TranscriptWatchState &watches = window->transcripts.state();

    sync.startPostRelayWatch(thread.id);
    ASSERT_TRUE(watches.postRelayTranscriptWatcherByThreadID.contains(thread.id));
    settle();
    for (int tick = 0; tick < 4; ++tick) {
        ports.clock->advance(TranscriptSyncController::safetyPollPeriod);
        settle();
        ASSERT_TRUE(watches.postRelayThreadByThreadID.contains(thread.id)) << tick;
    }
    // 100 s after the start without a readable transcript: the next tick ends the watch.
    ports.clock->advance(TranscriptSyncController::safetyPollPeriod);
    settle();
    EXPECT_FALSE(watches.postRelayThreadByThreadID.contains(thread.id));
    EXPECT_FALSE(watches.postRelayTranscriptWatcherByThreadID.contains(thread.id));
}
