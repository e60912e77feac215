#include "agents/claude/permission_bridge.h"
#include "model/interrupted_run.h"
#include "thread_list_window.h"
#include "viewmodel/chats/window_chats.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/conversation/selection_controller.h"
#include "viewmodel/flows/steer_controller.h"
#include "viewmodel/lookups/message_views.h"
#include "viewmodel/peers/window_peers.h"
#include "viewmodel/requests/permission_request_controller.h"
#include "viewmodel/requests/requests.h"
#include "viewmodel/requests/requests_view_model.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/status/status_queries.h"
#include "viewmodel/window/app_view_model_peers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <functional>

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
    // running record (as `shape` leaves them), and the conversation on screen.
    static QUuid startRun(AppViewModel &window, const QString &threadID, const QList<ChatMessage> &messages,
        const std::function<void(::Run &)> &shape = {})
    {
        const QUuid runID = QUuid::createUuid();
        ::Run run;
        run.runID = runID;
        AgentRunRecord record;
        record.runID = runID.toString(QUuid::WithoutBraces).toUpper();
        record.status = AgentRunStatus::Running;
        record.reasoningLabel = u"Max"_s;
        run.activeAgentRun = record;
        if (shape)
            shape(run);
        window.runsFeature().registerRun(run);
        window.activityFeature().startInThread(runID, threadID);
        showMessages(window, threadID, messages);
        return runID;
    }

    // The run's messages where its window keeps them: on screen when the thread is selected there,
    // and in the cache.
    static void showMessages(AppViewModel &window, const QString &threadID, const QList<ChatMessage> &messages)
    {
        window.conversationFeature().updateCachedThreadMessages(threadID, messages, true);
        if (window.conversationFeature().state().selectedThreadID.get() == threadID)
            window.messagesFeature().show(messages);
    }

    static void endRun(AppViewModel &window, const QString &threadID, const QList<ChatMessage> &finalMessages)
    {
        const QUuid runID = window.activityFeature().state().threadRunMap.value(threadID);
        window.activityFeature().release(runID);
        window.runsFeature().removeRun(runID);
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

    b->threadsFeature().selectThread(ids[1]);
    settle();
    const QList<ChatMessage> live{ message(u"m1"_s, u"first"_s), message(u"m2"_s, u"streaming..."_s) };
    startRun(*a, ids[1], live);
    // What A shows: its messages with the run's card.
    const QList<ChatMessage> shown = a->messageViews().messagesForThread(ids[1]);
    ASSERT_GT(shown.size(), live.size());
    // B reads the thread again meanwhile.
    const ConversationState &theirs = b->conversationFeature().state();
    b->conversationFeature().setLoadingThread(ids[1]);
    const quint64 generation = theirs.selectedThreadLoadGeneration;

    ports.clock->advance(AppViewModelPeers::tickInterval);
    EXPECT_EQ(b->messagesFeature().list(), shown);
    EXPECT_EQ(b->conversationFeature().cache().cachedMessagesByThreadID.value(ids[1]), shown);
    EXPECT_FALSE(theirs.loadingThreadID.get());
    EXPECT_GT(theirs.selectedThreadLoadGeneration, generation);
    EXPECT_TRUE(b->statusQueries().isThreadBusy(ids[1]));
    EXPECT_EQ(WindowChats(b->chatDeckInputs()).runActivityForThread(ids[1]), ReasoningEnergyTint::Purple);
    EXPECT_EQ(b->messageViews().overlayInFlightRunMessages({}, ids[1]), shown);

    const QList<ChatMessage> finished{ message(u"m1"_s, u"first"_s), message(u"m2"_s, u"done"_s) };
    endRun(*a, ids[1], finished);
    ports.clock->advance(AppViewModelPeers::tickInterval);
    EXPECT_EQ(b->conversationFeature().cache().cachedMessagesByThreadID.value(ids[1]), finished) << "one last mirror";
    EXPECT_FALSE(b->statusQueries().isThreadBusy(ids[1]));
    b->conversationFeature().updateCachedThreadMessages(ids[1], {}, true);
    ports.clock->advance(AppViewModelPeers::tickInterval);
    EXPECT_TRUE(b->conversationFeature().cache().cachedMessagesByThreadID.value(ids[1]).isEmpty())
        << "observation ended";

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
    QList<ClaudeThreadFolder> folders = b->threadsFeature().state().folders.get();
    folders.first().threads.removeIf([&](const ClaudeThreadSummary &thread) { return thread.id == ids[0]; });
    b->threadsFeature().showLoadedList(folders);
    startRun(*a, ids[0], { message(u"x"_s, u"working"_s) });
    ports.clock->advance(AppViewModelPeers::tickInterval);
    EXPECT_GT(announced.count(), 0);
    EXPECT_EQ(b->threadsFeature().state().folders.get().first().threads.first().id, ids[0]);
    EXPECT_EQ(b->threadsFeature().state().folders.get().size(), 1);
    EXPECT_FALSE(b->windowPeers().peerViewModelRunningThread(ids[1]));
    EXPECT_EQ(b->windowPeers().peerViewModelRunningThread(ids[0]), a.get());

    PendingPermissionRequest threadRequest;
    threadRequest.target = { PendingPermissionTarget::Thread{ ids[2] } };
    PendingPermissionRequest draftRequest;
    draftRequest.target = { PendingPermissionTarget::ComposingContext{ QUuid::createUuid() } };
    a->permissionRequestController().registerLegacyRetry(threadRequest);
    a->permissionRequestController().registerLegacyRetry(draftRequest);
    const QHash<QString, PendingPermissionRequest> theirRequests
        = b->permissionRequestController().unresolvedPermissionRequests();
    ASSERT_EQ(theirRequests.size(), 1);
    EXPECT_TRUE(theirRequests.begin()->target == threadRequest.target);
    const WindowChats theirChats(b->chatDeckInputs());
    EXPECT_TRUE(theirChats.waitingRequests().permissions.contains(threadRequest.target));
    EXPECT_FALSE(theirChats.waitingRequests().permissions.contains(draftRequest.target));
    EXPECT_TRUE(WindowChats(a->chatDeckInputs()).waitingRequests().permissions.contains(draftRequest.target));
}

// The bridge asks about a command of window A's run; window B, with the thread on screen, shows the
// prompt within one heartbeat and answers it: A carries the answer out, and the prompt leaves both.
TEST_F(WindowPeersTest, ASecondWindowShowsAndAnswersThePromptOfTheFirstWindowsRun)
{
    using namespace std::chrono_literals;
    const QStringList ids = writeGeneratedHistory(2, 1, ports.clock->now().addSecs(-60));
    auto a = openWindow();
    auto b = openWindow();
    reload(*a);
    reload(*b);
    b->threadsFeature().selectThread(ids[1]);
    settle();
    startRun(
        *a, ids[1], { message(u"m1"_s, u"working"_s) }, [](::Run &run) { run.permissionBridgeSessionID = u"S1"_s; });
    RequestsViewModel &theirs = *a->requests();
    RequestsViewModel &face = *b->requests();
    ports.clock->advance(AppViewModelPeers::tickInterval);
    EXPECT_TRUE(face.hasActiveRunInCurrentContext()) << "A's run works in the thread B shows";
    EXPECT_FALSE(face.hasActivePermissionRequest());

    const QString root = ports.bridge->rootFolder();
    ASSERT_TRUE(PermissionPromptBridge::writePermissionBridgeRequest({ .id = u"R1"_s,
                                                                         .bridgeSessionID = u"S1"_s,
                                                                         .requestedToolName = u"Bash"_s,
                                                                         .command = u"Bash rm -rf build"_s,
                                                                         .toolInputJSON = std::nullopt,
                                                                         .createdAt = ports.clock->now() },
        root));
    // Every window hears the bridge; only A matches the request to a run of its own.
    QSignalSpy faceChanges(&face, &RequestsViewModel::changed);
    a->permissionRequestController().permissionBridgeNotificationReceived();
    b->permissionRequestController().permissionBridgeNotificationReceived();
    ports.clock->advance(90ms);
    settle();
    ASSERT_TRUE(a->requestsFeature().state().pendingPermissionRequests.contains(u"R1"_s));
    EXPECT_TRUE(b->requestsFeature().state().pendingPermissionRequests.isEmpty());
    ports.clock->advance(AppViewModelPeers::tickInterval);
    EXPECT_GT(faceChanges.count(), 0) << "B redraws within one heartbeat";
    EXPECT_EQ(face.activePermissionRequestID(), u"R1"_s);
    EXPECT_EQ(face.activePermissionCommand(), u"Bash rm -rf build"_s);
    EXPECT_EQ(face.activePermissionPrompt(), u"Do you want to allow this command?"_s);
    ASSERT_EQ(b->permissionRequestController().sortedPendingPermissionRequests().size(), 1);
    // Once B has stopped re-reading the request it could not match, heartbeats with nothing new
    // redraw nothing.
    for (int read = 0; read < 8; ++read) {
        ports.clock->advance(250ms);
        settle();
    }
    faceChanges.clear();
    ports.clock->advance(AppViewModelPeers::tickInterval * 3);
    settle();
    EXPECT_EQ(faceChanges.count(), 0);
    EXPECT_EQ(face.activePermissionRequestID(), u"R1"_s);

    face.answerPermissionRequest(RequestsViewModel::Deny);
    EXPECT_FALSE(a->requestsFeature().state().pendingPermissionRequests.contains(u"R1"_s)) << "answered by A";
    EXPECT_FALSE(face.hasActivePermissionRequest());
    EXPECT_FALSE(theirs.hasActivePermissionRequest());
    settle();
    QFile response(PermissionPromptBridge::permissionBridgeResponsePath(root, u"S1"_s, u"R1"_s));
    ASSERT_TRUE(response.open(QIODevice::ReadOnly));
    const auto decision
        = PermissionPromptBridge::parsePermissionBridgeDecision(QJsonDocument::fromJson(response.readAll()).object());
    ASSERT_TRUE(decision);
    EXPECT_EQ(decision->second, NativePermissionBridgeDecisionBehavior::deny);

    // A key no window holds changes nothing.
    const quint64 revision = a->requestsFeature().state().revision.get();
    face.answerPermissionRequest(RequestsViewModel::AllowOnce);
    b->permissionRequestController().answerPermissionRequest(u"R1"_s, PermissionPromptChoice::AllowOnce);
    EXPECT_EQ(a->requestsFeature().state().revision.get(), revision);
}

// A Stop or a steer made in window B on the thread whose run works in window A ends A's run with
// the same line under its cut answer as in A itself.
TEST_F(WindowPeersTest, AStopOrASteerFromTheSecondWindowMarksTheCutAnswer)
{
    const struct {
        const char *name;
        std::function<void(AppViewModel &)> act;
        QString mark;
    } cases[] = {
        { "Stop", [](AppViewModel &window) { window.runs()->stopFromComposer(); }, u"Stopped"_s },
        { "Steer", [](AppViewModel &window) { window.steerController().steerRun(u"Only the failing ones"_s); },
            u"Interrupted by your next message"_s },
    };
    const QStringList ids = writeGeneratedHistory(2, 1, ports.clock->now().addSecs(-60));
    for (const auto &test : cases) {
        auto a = openWindow();
        auto b = openWindow();
        reload(*a);
        reload(*b);
        b->threadsFeature().selectThread(ids[1]);
        settle();
        const QUuid runID = startRun(*a, ids[1], { message(u"m1"_s, u"working"_s) }, [&](::Run &run) {
            AgentRunRecord &record = *run.activeAgentRun;
            record.showsInlineChatDisplay = true;
            record.messageID = u"card"_s;
            record.startedAt = ports.clock->now();
            record.finalSummary = u"I looked at every change that was m"_s;
        });
        ports.clock->advance(AppViewModelPeers::tickInterval);
        ASSERT_TRUE(b->requests()->hasActiveRunInCurrentContext()) << test.name;

        test.act(*b);
        settle();
        EXPECT_FALSE(a->runsFeature().run(runID)) << test.name << ": A's run has ended";
        std::optional<QString> mark;
        for (const ChatMessage &shown : a->conversationFeature().cache().cachedMessagesByThreadID.value(ids[1])) {
            if (const AgentRunRecord *run = shown.agentRun())
                mark = InterruptedRun::endMark(*run);
        }
        EXPECT_EQ(mark, test.mark) << test.name;
    }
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
