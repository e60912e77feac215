#include "thread_list_fixture.h"
#include "viewmodel/app_view_model_peers.h"
#include "viewmodel/message_views.h"
#include "viewmodel/selection_controller.h"
#include "viewmodel/status_queries.h"
#include "viewmodel/window_peers.h"

#include <QSignalSpy>

namespace {

ChatMessage message(const QString &id, const QString &text)
{
    ChatMessage made;
    made.id = id;
    made.role = ChatMessage::Role::Assistant;
    made.text = text;
    return made;
}

class WindowPeersTest : public ThreadListWindow
{
protected:
    // What run orchestration keeps for a run of `threadID` in `window`: the run table entry with its
    // running record, and the conversation on screen.
    static QUuid startRun(AppViewModel &window, const QString &threadID, const QList<ChatMessage> &messages)
    {
        const QUuid runID = QUuid::createUuid();
        RunTableState &runs = window.state().runs;
        ::Run run;
        run.runID = runID;
        AgentRunRecord record;
        record.runID = runID.toString(QUuid::WithoutBraces).toUpper();
        record.status = AgentRunStatus::Running;
        record.reasoningLabel = u"Max"_s;
        run.activeAgentRun = record;
        runs.runs.insert(runID, run);
        runs.threadRunMap.insert(threadID, runID);
        runs.runThreadMap.insert(runID, threadID);
        showMessages(window, threadID, messages);
        return runID;
    }

    // The run's messages where its window keeps them: on screen when the thread is selected there,
    // and in the cache.
    static void showMessages(AppViewModel &window, const QString &threadID, const QList<ChatMessage> &messages)
    {
        window.state().messageCache.cachedMessagesByThreadID.insert(threadID, messages);
        if (window.state().conversation.selectedThreadID.get() == threadID)
            window.state().conversation.messages.set(messages);
    }

    static void endRun(AppViewModel &window, const QString &threadID, const QList<ChatMessage> &finalMessages)
    {
        RunTableState &runs = window.state().runs;
        runs.runs.remove(runs.threadRunMap.take(threadID));
        showMessages(window, threadID, finalMessages);
    }
};

} // namespace

// Window B follows a run of window A within one heartbeat (0.2 s): B's open conversation and cache
// show A's live messages and B's own load of the thread is dropped; B asks A about the run's
// state; after the run ends B mirrors once more and then lets go; once A is closed no timer is left.
TEST_F(WindowPeersTest, ASecondWindowFollowsTheRunOfTheFirst)
{
    const QStringList ids = writeGeneratedHistory(2, 1, ports.clock->now().addSecs(-60));
    auto a = openWindow();
    auto b = openWindow();
    reload(*a);
    reload(*b);
    AppViewModelPeers &registry = AppViewModelPeers::shared();
    EXPECT_TRUE(registry.isHeartbeatRunning());
    EXPECT_EQ(registry.peersOf(b.get()), QList<AppViewModel *>{ a.get() });

    b->selectionController().selectThread(ids[1]);
    settle();
    const QList<ChatMessage> live{ message(u"m1"_s, u"first"_s), message(u"m2"_s, u"streaming..."_s) };
    startRun(*a, ids[1], live);
    // What A shows: its messages with the run's card.
    const QList<ChatMessage> shown = a->messageViews().messagesForThread(ids[1]);
    ASSERT_GT(shown.size(), live.size());
    ConversationState &theirs = b->state().conversation;
    theirs.loadingThreadID.set(ids[1]);
    const quint64 generation = theirs.selectedThreadLoadGeneration;

    ports.clock->advance(AppViewModelPeers::tickInterval);
    EXPECT_EQ(theirs.messages.get(), shown);
    EXPECT_EQ(b->state().messageCache.cachedMessagesByThreadID.value(ids[1]), shown);
    EXPECT_FALSE(theirs.loadingThreadID.get());
    EXPECT_GT(theirs.selectedThreadLoadGeneration, generation);
    EXPECT_TRUE(b->statusQueries().isThreadBusy(ids[1]));
    EXPECT_EQ(b->statusQueries().runEnergyTintForThread(ids[1]), ReasoningEnergyTint::Purple);
    EXPECT_EQ(b->messageViews().overlayInFlightRunMessages({}, ids[1]), shown);

    const QList<ChatMessage> finished{ message(u"m1"_s, u"first"_s), message(u"m2"_s, u"done"_s) };
    endRun(*a, ids[1], finished);
    ports.clock->advance(AppViewModelPeers::tickInterval);
    EXPECT_EQ(b->state().messageCache.cachedMessagesByThreadID.value(ids[1]), finished) << "one last mirror";
    EXPECT_FALSE(b->statusQueries().isThreadBusy(ids[1]));
    b->state().messageCache.cachedMessagesByThreadID.insert(ids[1], {});
    ports.clock->advance(AppViewModelPeers::tickInterval);
    EXPECT_TRUE(b->state().messageCache.cachedMessagesByThreadID.value(ids[1]).isEmpty()) << "observation ended";

    a.reset();
    EXPECT_FALSE(registry.isHeartbeatRunning());
    ports.clock->advance(std::chrono::seconds(1));
    EXPECT_EQ(registry.liveViewModels(), QList<AppViewModel *>{ b.get() });
    EXPECT_EQ(ports.clock->pendingTimerCount(), 0);
}

// A run of a thread the other window does not list adds it there (at the front of the matching
// folder); thread permission requests of a peer count in every window, new-chat ones only in their
// own; with nothing to follow, a heartbeat announces nothing.
TEST_F(WindowPeersTest, PeersShareUnknownThreadsAndThreadRequests)
{
    const QStringList ids = writeGeneratedHistory(3, 1, ports.clock->now().addSecs(-60));
    auto a = openWindow();
    auto b = openWindow();
    reload(*a);
    reload(*b);
    QSignalSpy announced(b->status(), &StatusViewModel::revisionChanged);
    ports.clock->advance(AppViewModelPeers::tickInterval * 3);
    EXPECT_EQ(announced.count(), 0) << "idle windows do not redraw on every heartbeat";

    // B lost the newest thread from its list; A runs it.
    QList<ClaudeThreadFolder> folders = b->state().sidebar.folders.get();
    folders.first().threads.removeIf([&](const ClaudeThreadSummary &thread) { return thread.id == ids[0]; });
    b->state().sidebar.folders.set(folders);
    startRun(*a, ids[0], { message(u"x"_s, u"working"_s) });
    ports.clock->advance(AppViewModelPeers::tickInterval);
    EXPECT_GT(announced.count(), 0);
    EXPECT_EQ(b->state().sidebar.folders.get().first().threads.first().id, ids[0]);
    EXPECT_EQ(b->state().sidebar.folders.get().size(), 1);
    EXPECT_FALSE(b->windowPeers().peerViewModelRunningThread(ids[1]));
    EXPECT_EQ(b->windowPeers().peerViewModelRunningThread(ids[0]), a.get());

    PendingPermissionRequest threadRequest;
    threadRequest.target = { PendingPermissionTarget::Thread{ ids[2] } };
    PendingPermissionRequest draftRequest;
    draftRequest.target = { PendingPermissionTarget::ComposingContext{ QUuid::createUuid() } };
    a->state().requests.pendingPermissionRequests.insert(u"r1"_s, threadRequest);
    a->state().requests.pendingPermissionRequests.insert(u"r2"_s, draftRequest);
    EXPECT_EQ(b->windowPeers().unresolvedPermissionRequests().keys(), QList<QString>{ u"r1"_s });
    EXPECT_TRUE(b->statusQueries().hasPendingPermissionRequestForThread(ids[2]));
    PendingSidebarThread row;
    row.composingContextID = std::get<PendingPermissionTarget::ComposingContext>(draftRequest.target.value).contextID;
    EXPECT_FALSE(b->statusQueries().hasPendingPermissionRequestForPendingThread(row));
    EXPECT_TRUE(a->statusQueries().hasPendingPermissionRequestForPendingThread(row));
}

// The registry keeps one box per view model and starts the heartbeat at the second live one.
TEST_F(WindowPeersTest, TheHeartbeatRunsOnlyWithTwoWindows)
{
    AppViewModelPeers &registry = AppViewModelPeers::shared();
    auto a = openWindow();
    EXPECT_FALSE(registry.isHeartbeatRunning());
    registry.registerPeer(a.get());
    EXPECT_EQ(registry.liveViewModels().size(), 1);
    auto b = openWindow();
    EXPECT_TRUE(registry.isHeartbeatRunning());
    b.reset();
    EXPECT_FALSE(registry.isHeartbeatRunning());
    auto c = openWindow();
    EXPECT_TRUE(registry.isHeartbeatRunning());

    QSignalSpy requested(&registry, &AppViewModelPeers::newWindowRequested);
    c->openNewWindow();
    EXPECT_EQ(requested.count(), 1);
}
