#include "viewmodel/transcripts/transcript_sync_controller.h"

#include "platform/clock.h"
#include "platform/file_system_change_watcher.h"
#include "runs/run_message_placement.h"
#include "runs/run_record_merging.h"
#include "runs/transcript_tail.h"
#include "storage/agent_run_store.h"
#include "threads/thread_timeline.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/conversation/message_cache_controller.h"
#include "viewmodel/conversation/selection_controller.h"
#include "viewmodel/lookups/message_views.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/requests/permission_request_controller.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/services.h"
#include "viewmodel/threads/threads.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>

namespace {

// The window's own notices at the end of the conversation (a failed run's explanation) are in no
// transcript: a reload of the file keeps them after what it read.
void keepTrailingNotices(const QList<ChatMessage> &shown, QList<ChatMessage> &loaded)
{
    QSet<QString> loadedIDs;
    for (const ChatMessage &message : std::as_const(loaded))
        loadedIDs.insert(message.id);
    qsizetype first = shown.size();
    while (first > 0 && shown.at(first - 1).role == ChatMessage::Role::System
        && !loadedIDs.contains(shown.at(first - 1).id))
        --first;
    for (qsizetype i = first; i < shown.size(); ++i)
        loaded.append(shown.at(i));
}

} // namespace

// What a worker found when asked to reload a watched transcript.
struct TranscriptReload {
    std::optional<TranscriptFileSignature> signature;
    bool unchanged = false; // the signature equals the last one: nothing was read
    bool turnEnded = false; // post-relay watches only
    ThreadMessagesLoadResult result;
    QList<ChatMessage> messages; // the result's messages, with run records where the watch has them
    ThreadMetadata::Presented presented; // the messages with their presentation labels
};

namespace {

bool sameSignature(
    const std::optional<TranscriptFileSignature> &current, const std::optional<TranscriptFileSignature> &last)
{
    return current && last && *current == *last;
}

// The watched transcript's tail, unless its signature equals the last one and no reload is forced.
// Worker thread.
TranscriptReload readChangedTail(TranscriptStoragePort &transcripts, const ClaudeThreadSummary &thread,
    const std::optional<TranscriptFileSignature> &last, bool force)
{
    TranscriptReload reload;
    reload.signature = transcripts.transcriptSignature(thread.transcriptPath);
    if (!force && sameSignature(reload.signature, last)) {
        reload.unchanged = true;
        return reload;
    }
    reload.result
        = transcripts.loadThreadMessages(thread, ClaudeStorageService::ThreadMessageLoadOptions::liveReload());
    return reload;
}

} // namespace

TranscriptSyncController::TranscriptSyncController(const Threads &threads, Conversation &conversation,
    Messages &messages, Runs &runs, const Services &services, PermissionRequestController &permissions,
    ThreadMetadata &metadata, const MessageViews &views, QObject *window)
    : m_threads(threads)
    , m_conversation(conversation)
    , m_messages(messages)
    , m_runs(runs)
    , m_services(services)
    , m_permissions(permissions)
    , m_metadata(metadata)
    , m_views(views)
    , m_window(window)
{
    conversation.state().selectedThread.addObserver(
        [this](const std::optional<ClaudeThreadSummary> &) { followSelectedThread(); });
}

// --- The realtime queue -------------------------------------------------------------------------

void TranscriptSyncController::enqueueTranscriptRealtimeEvent(const TranscriptRealtimeEventPayload &payload)
{
    TranscriptWatchState &watches = m_state;
    const quint64 sequence = ++watches.nextTranscriptRealtimeEventSequence;
    watches.transcriptRealtimeEventQueue.append({ sequence, payload });
    if (watches.transcriptRealtimeDrainScheduled)
        return;
    watches.transcriptRealtimeDrainScheduled = true;
    QMetaObject::invokeMethod(
        m_window, [this] { drainTranscriptRealtimeEvents(); }, Qt::QueuedConnection);
}

void TranscriptSyncController::drainTranscriptRealtimeEvents()
{
    TranscriptWatchState &watches = m_state;
    watches.transcriptRealtimeDrainScheduled = false;
    if (watches.transcriptRealtimeEventQueue.isEmpty())
        return;
    QList<TranscriptRealtimeEvent> batch = watches.transcriptRealtimeEventQueue;
    std::ranges::stable_sort(batch, {}, &TranscriptRealtimeEvent::sequence);
    watches.transcriptRealtimeEventQueue.clear();
    for (const TranscriptRealtimeEvent &event : std::as_const(batch)) {
        std::visit(
            [this](const auto &payload) {
                using Payload = std::decay_t<decltype(payload)>;
                if constexpr (std::is_same_v<Payload, TranscriptRealtimeEventPayload::LiveRefresh>)
                    handleLiveTranscriptRefresh(payload.runID, payload.force);
                else if constexpr (std::is_same_v<Payload, TranscriptRealtimeEventPayload::PostRelayRefresh>)
                    handlePostRelayTranscriptRefresh(payload.threadID, payload.force);
                else
                    handleSelectedThreadRefresh(payload.threadID, payload.force);
            },
            event.payload.value);
    }
}

template <typename Payload>
void TranscriptSyncController::removeQueuedEvents(const std::function<bool(const Payload &)> &matches)
{
    m_state.transcriptRealtimeEventQueue.removeIf([&](const TranscriptRealtimeEvent &event) {
        const auto *payload = std::get_if<Payload>(&event.payload.value);
        return payload && matches(*payload);
    });
}

// --- Watchers and safety polls ------------------------------------------------------------------

std::shared_ptr<FileSystemChangeWatcher> TranscriptSyncController::startWatcher(
    const QString &path, std::function<void()> onChange)
{
    // The watcher calls back on its own thread; the window is reached by a queued call only while
    // it lives.
    QPointer<QObject> window(m_window);
    auto watcher = std::make_shared<FileSystemChangeWatcher>(path, watcherDebounce, [window, onChange] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [window, onChange] {
                if (window)
                    onChange();
            },
            Qt::QueuedConnection);
    });
    watcher->start();
    return watcher;
}

TaskHandle TranscriptSyncController::startSafetyPoll(std::function<bool()> tick)
{
    TaskHandle task = TaskHandle::start();
    task.waitOn(m_services.clock->repeating(safetyPollPeriod, m_window, [task, tick]() mutable {
        if (task.isCancelled() || !tick())
            task.cancel();
    }));
    return task;
}

void TranscriptSyncController::writeTailToCache(const QString &threadID, const QList<ChatMessage> &messages,
    std::optional<qint64> cliContextInputTokens, const std::optional<TranscriptFileSignature> &signature)
{
    m_conversation.writeTailToCache(threadID, messages, cliContextInputTokens, signature);
}

// --- The live watch of a relay run --------------------------------------------------------------

LiveTranscriptWatch *TranscriptSyncController::liveWatchOf(const QUuid &runID)
{
    QHash<QUuid, LiveTranscriptWatch> &watches = m_state.liveWatchByRunID;
    const auto watch = watches.find(runID);
    return watch == watches.end() ? nullptr : &*watch;
}

void TranscriptSyncController::startLiveTranscriptWatch(const ClaudeThreadSummary &thread, const QUuid &runID)
{
    stopLiveTranscriptWatch(runID);
    if (!m_runs.run(runID))
        return;
    LiveTranscriptWatch &watch = m_state.liveWatchByRunID[runID];
    watch.thread = thread;
    watch.watcher = startWatcher(thread.transcriptPath, [this, runID] {
        enqueueTranscriptRealtimeEvent({ TranscriptRealtimeEventPayload::LiveRefresh{ runID, false } });
    });
    watch.safetyTask = startSafetyPoll([this, runID] {
        enqueueTranscriptRealtimeEvent({ TranscriptRealtimeEventPayload::LiveRefresh{ runID, false } });
        return true;
    });
    enqueueTranscriptRealtimeEvent({ TranscriptRealtimeEventPayload::LiveRefresh{ runID, true } });
}

void TranscriptSyncController::stopLiveTranscriptWatch(const QUuid &runID)
{
    if (LiveTranscriptWatch *watch = liveWatchOf(runID)) {
        watch->safetyTask.cancel();
        if (watch->watcher)
            watch->watcher->stop();
        m_state.liveWatchByRunID.remove(runID);
    }
    removeQueuedEvents<TranscriptRealtimeEventPayload::LiveRefresh>(
        [&runID](const auto &payload) { return payload.runID == runID; });
}

void TranscriptSyncController::handleLiveTranscriptRefresh(const QUuid &runID, bool force)
{
    LiveTranscriptWatch *watch = liveWatchOf(runID);
    if (!watch)
        return;
    const ClaudeThreadSummary thread = watch->thread;
    if (m_views.runIDForThread(thread.id) != runID) {
        stopLiveTranscriptWatch(runID);
        return;
    }
    if (watch->refreshInFlight) {
        watch->refreshPending = true;
        return;
    }
    watch->refreshInFlight = true;
    const std::optional<TranscriptFileSignature> last = watch->lastSignature;
    std::shared_ptr<TranscriptStoragePort> transcripts = m_services.transcripts;
    BackgroundJob::run(
        m_window,
        [transcripts, thread, last, force, entry = m_metadata.entry(thread.id)] {
            TranscriptReload reload = readChangedTail(*transcripts, thread, last, force);
            if (!reload.unchanged)
                reload.presented = ThreadMetadata::present(reload.result.messages, entry);
            return reload;
        },
        [this, runID, thread](TranscriptReload reload) {
            LiveTranscriptWatch *watch = liveWatchOf(runID);
            if (!watch)
                return; // stopped meanwhile
            if (reload.unchanged)
                return finishLiveTranscriptRefresh(runID);
            watch->lastSignature = reload.signature;
            applyLiveTranscriptReload(runID, thread, reload);
        });
}

void TranscriptSyncController::applyLiveTranscriptReload(
    const QUuid &runID, const ClaudeThreadSummary &thread, const TranscriptReload &reload)
{
    const std::optional<TranscriptFileSignature> &signature = reload.signature;
    const ThreadMessagesLoadResult &result = reload.result;
    if (m_views.runIDForThread(thread.id) != runID) {
        stopLiveTranscriptWatch(runID);
        return finishLiveTranscriptRefresh(runID);
    }
    m_metadata.adoptPromotedLabels(thread.id, reload.presented.promoted);
    const QList<ChatMessage> list = m_conversation.withOptimisticPlanAnswers(reload.presented.messages, thread.id);
    // Steers the transcript now holds keep their labels under the transcript's message.
    for (const auto &[steer, written] : m_runs.confirmOptimisticSteerMessages(runID, list))
        m_metadata.recordMessagePresentationFallbacks(steer, written, thread.id);
    const bool fullHistoryCached = m_conversation.cache().cachedFullThreadHydrationByThreadID.value(thread.id, false);
    if (m_conversation.state().selectedThreadID.get() != thread.id) {
        if (!fullHistoryCached)
            writeTailToCache(thread.id, list, result.cliContextInputTokens, signature);
        return finishLiveTranscriptRefresh(runID);
    }
    // The run's optimistic user message, its live card and its steers, where the transcript does
    // not hold them yet.
    QList<ChatMessage> withUserMessage = list;
    if (const Run *run = m_runs.run(runID); run && run->optimisticUserMessage) {
        std::optional<ChatMessage> pending = run->optimisticUserMessage;
        withUserMessage = withPendingUserMessage(pending, thread.id, withUserMessage);
        if (!pending)
            m_runs.dropOptimisticUserMessage(runID);
    }
    const QList<ChatMessage> shown = m_views.overlayInFlightRunMessages(withUserMessage, thread.id);
    if (shown != m_messages.list()) {
        m_messages.show(shown);
        if (!fullHistoryCached)
            writeTailToCache(thread.id, list, result.cliContextInputTokens, signature);
        m_permissions.reconcilePendingPermissionRequests();
    }
    m_conversation.setContextTokens(result.cliContextInputTokens);
    finishLiveTranscriptRefresh(runID);
}

QList<ChatMessage> TranscriptSyncController::withPendingUserMessage(
    std::optional<ChatMessage> &pending, const QString &threadID, QList<ChatMessage> list)
{
    if (!pending)
        return list;
    const ChatMessage optimistic = *pending;
    const qsizetype found = RunMessagePlacement::lastUserMessageWithText(list, optimistic.text);
    if (found < 0) {
        // Not written yet (a subagent writes a relayed message when it gets to it): shown after
        // the transcript, and looked for again at the next reload.
        list.append(optimistic);
        return list;
    }
    // The transcript's copy takes over, with the labels the message was sent with.
    ChatMessage &written = list[found];
    m_metadata.recordMessagePresentationFallbacks(optimistic, written, threadID);
    written.reasoningEffort = optimistic.reasoningEffort;
    written.modelLabel = optimistic.modelLabel;
    written.executionMode = optimistic.executionMode;
    pending.reset();
    return list;
}

void TranscriptSyncController::finishLiveTranscriptRefresh(const QUuid &runID)
{
    LiveTranscriptWatch *watch = liveWatchOf(runID);
    if (!watch)
        return;
    watch->refreshInFlight = false;
    if (std::exchange(watch->refreshPending, false))
        enqueueTranscriptRealtimeEvent({ TranscriptRealtimeEventPayload::LiveRefresh{ runID, false } });
}

// --- The post-relay watch -----------------------------------------------------------------------

void TranscriptSyncController::startPostRelayWatch(
    const QString &threadID, const std::optional<ChatMessage> &pendingUserMessage)
{
    stopPostRelayTranscriptWatch(threadID);
    const std::optional<ClaudeThreadSummary> found = m_threads.threadSummaryForID(threadID);
    if (!found)
        return;
    const ClaudeThreadSummary thread = *found;
    TranscriptWatchState &watches = m_state;
    watches.postRelayThreadByThreadID.insert(threadID, thread);
    watches.postRelayLastActivityAtByThreadID.insert(threadID, m_services.clock->now());
    if (pendingUserMessage)
        watches.postRelayPendingUserMessageByThreadID.insert(threadID, *pendingUserMessage);
    watches.postRelayTranscriptWatcherByThreadID.insert(threadID, startWatcher(thread.transcriptPath, [this, threadID] {
        enqueueTranscriptRealtimeEvent({ TranscriptRealtimeEventPayload::PostRelayRefresh{ threadID, false } });
    }));

    // The run records stored for the session go into every reload (a subagent thread has none).
    std::shared_ptr<AgentRunStore> store = m_services.agentRunStore;
    BackgroundJob::run(
        m_window,
        [store, thread] {
            if (!store || thread.kind == ClaudeThreadKind::Subagent || !AgentRunStore::isValidKey(thread.sessionID))
                return QList<AgentRunRecord>();
            return store->loadRuns(thread.sessionID).result();
        },
        [this, threadID](QList<AgentRunRecord> records) {
            TranscriptWatchState &watches = m_state;
            if (!watches.postRelayThreadByThreadID.contains(threadID))
                return;
            watches.postRelayStoredRunRecordsByThreadID.insert(threadID, records);
            enqueueTranscriptRealtimeEvent({ TranscriptRealtimeEventPayload::PostRelayRefresh{ threadID, true } });
        });

    watches.postRelayTranscriptSafetyTasksByThreadID.insert(
        threadID, startSafetyPoll([this, threadID] { return postRelaySafetyTick(threadID); }));
}

void TranscriptSyncController::stopPostRelayTranscriptWatch(const QString &threadID)
{
    TranscriptWatchState &watches = m_state;
    watches.postRelayTranscriptSafetyTasksByThreadID.take(threadID).cancel();
    if (const auto watcher = watches.postRelayTranscriptWatcherByThreadID.take(threadID))
        watcher->stop();
    watches.postRelayThreadByThreadID.remove(threadID);
    watches.postRelayTranscriptLastSignatureByThreadID.remove(threadID);
    watches.postRelayStoredRunRecordsByThreadID.remove(threadID);
    watches.postRelayLastActivityAtByThreadID.remove(threadID);
    watches.postRelayPendingUserMessageByThreadID.remove(threadID);
    watches.postRelayRefreshInFlightThreadIDs.remove(threadID);
    watches.postRelayRefreshPendingThreadIDs.remove(threadID);
    removeQueuedEvents<TranscriptRealtimeEventPayload::PostRelayRefresh>(
        [&threadID](const auto &payload) { return payload.threadID == threadID; });
}

bool TranscriptSyncController::postRelaySafetyTick(const QString &threadID)
{
    TranscriptWatchState &watches = m_state;
    if (!watches.postRelayTranscriptWatcherByThreadID.contains(threadID)
        || !watches.postRelayThreadByThreadID.contains(threadID))
        return false;
    if (const auto last = watches.postRelayLastActivityAtByThreadID.constFind(threadID);
        last != watches.postRelayLastActivityAtByThreadID.constEnd()
        && Clock::elapsed(*last, m_services.clock->now()) >= postRelayIdleLimit) {
        stopPostRelayTranscriptWatch(threadID);
        return false;
    }
    enqueueTranscriptRealtimeEvent({ TranscriptRealtimeEventPayload::PostRelayRefresh{ threadID, false } });
    return true;
}

void TranscriptSyncController::handlePostRelayTranscriptRefresh(const QString &threadID, bool force)
{
    TranscriptWatchState &watches = m_state;
    const auto found = watches.postRelayThreadByThreadID.constFind(threadID);
    if (found == watches.postRelayThreadByThreadID.constEnd())
        return;
    // A run owns the thread again: its own watch shows it. The idle limit or the merge ends this one.
    if (m_views.runIDForThread(threadID))
        return;
    if (watches.postRelayRefreshInFlightThreadIDs.contains(threadID)) {
        watches.postRelayRefreshPendingThreadIDs.insert(threadID);
        return;
    }
    watches.postRelayRefreshInFlightThreadIDs.insert(threadID);
    const ClaudeThreadSummary thread = *found;
    const std::optional<TranscriptFileSignature> last
        = watches.postRelayTranscriptLastSignatureByThreadID.contains(threadID)
        ? std::optional(watches.postRelayTranscriptLastSignatureByThreadID.value(threadID))
        : std::nullopt;
    const QList<AgentRunRecord> records = watches.postRelayStoredRunRecordsByThreadID.value(threadID);
    std::shared_ptr<TranscriptStoragePort> transcripts = m_services.transcripts;
    BackgroundJob::run(
        m_window,
        [transcripts, thread, last, force, records, entry = m_metadata.entry(threadID)] {
            TranscriptReload reload = readChangedTail(*transcripts, thread, last, force);
            reload.turnEnded = TranscriptTail::fileShowsTurnEnd(thread.transcriptPath);
            if (reload.unchanged)
                return reload;
            const QList<AgentRunRecord> merged
                = RunRecordMerging::mergeRunRecords(records, reload.result.transcriptRunRecords);
            reload.presented = ThreadMetadata::present(
                ThreadTimeline::interleaveAgentRunMessages(reload.result.messages, merged, thread.sessionID), entry);
            return reload;
        },
        [this, threadID, thread](TranscriptReload reload) {
            TranscriptWatchState &watches = m_state;
            if (!watches.postRelayThreadByThreadID.contains(threadID))
                return; // stopped meanwhile
            if (reload.unchanged) {
                if (reload.turnEnded)
                    stopPostRelayTranscriptWatch(threadID);
                else
                    finishPostRelayRefresh(threadID);
                return;
            }
            if (reload.signature) {
                watches.postRelayTranscriptLastSignatureByThreadID.insert(threadID, *reload.signature);
                // Only a readable transcript counts as activity: a watch of one that cannot be read
                // ends by the idle limit instead of reloading every 20 s for good.
                watches.postRelayLastActivityAtByThreadID.insert(threadID, m_services.clock->now());
            } else {
                watches.postRelayTranscriptLastSignatureByThreadID.remove(threadID);
            }
            applyPostRelayTranscriptReload(threadID, thread, reload);
        });
}

void TranscriptSyncController::applyPostRelayTranscriptReload(
    const QString &threadID, const ClaudeThreadSummary &thread, const TranscriptReload &reload)
{
    if (m_views.runIDForThread(threadID)) {
        stopPostRelayTranscriptWatch(threadID);
        return finishPostRelayRefresh(threadID);
    }
    m_metadata.adoptPromotedLabels(threadID, reload.presented.promoted);
    QList<ChatMessage> list = reload.presented.messages;
    TranscriptWatchState &watches = m_state;
    if (const auto pending = watches.postRelayPendingUserMessageByThreadID.constFind(threadID);
        pending != watches.postRelayPendingUserMessageByThreadID.constEnd()) {
        std::optional<ChatMessage> message = *pending;
        list = withPendingUserMessage(message, threadID, list);
        if (!message)
            watches.postRelayPendingUserMessageByThreadID.remove(threadID);
    }
    if (m_conversation.state().selectedThreadID.get() == threadID && list != m_messages.list())
        m_messages.show(list);
    if (!m_conversation.cache().cachedFullThreadHydrationByThreadID.value(threadID, false))
        writeTailToCache(threadID, list, reload.result.cliContextInputTokens, reload.signature);
    if (reload.turnEnded)
        stopPostRelayTranscriptWatch(thread.id);
    finishPostRelayRefresh(threadID);
}

void TranscriptSyncController::finishPostRelayRefresh(const QString &threadID)
{
    TranscriptWatchState &watches = m_state;
    watches.postRelayRefreshInFlightThreadIDs.remove(threadID);
    if (watches.postRelayRefreshPendingThreadIDs.remove(threadID))
        enqueueTranscriptRealtimeEvent({ TranscriptRealtimeEventPayload::PostRelayRefresh{ threadID, false } });
}

// --- The selected thread ------------------------------------------------------------------------

void TranscriptSyncController::followSelectedThread()
{
    TranscriptWatchState &watches = m_state;
    const std::optional<ClaudeThreadSummary> &selected = m_conversation.state().selectedThread.get();
    if (!selected || selected->transcriptPath.isEmpty()) {
        stopSelectedThreadWatch();
        return;
    }
    if (watches.selectedWatchThread && watches.selectedWatchThread->id == selected->id
        && watches.selectedWatchThread->transcriptPath == selected->transcriptPath) {
        watches.selectedWatchThread = selected;
        return;
    }
    stopSelectedThreadWatch();
    watches.selectedWatchThread = selected;
    const QString threadID = selected->id;
    watches.selectedTranscriptWatcher = startWatcher(selected->transcriptPath, [this, threadID] {
        enqueueTranscriptRealtimeEvent({ TranscriptRealtimeEventPayload::SelectedThreadRefresh{ threadID, false } });
    });
}

void TranscriptSyncController::stopSelectedThreadWatch()
{
    TranscriptWatchState &watches = m_state;
    if (watches.selectedTranscriptWatcher)
        watches.selectedTranscriptWatcher->stop();
    watches.selectedTranscriptWatcher.reset();
    watches.selectedWatchThread.reset();
    watches.selectedTranscriptLastSignature.reset();
    watches.selectedRefreshInFlight = false;
    watches.selectedRefreshPending = false;
    removeQueuedEvents<TranscriptRealtimeEventPayload::SelectedThreadRefresh>([](const auto &) { return true; });
}

void TranscriptSyncController::handleSelectedThreadRefresh(const QString &threadID, bool force)
{
    TranscriptWatchState &watches = m_state;
    if (!watches.selectedWatchThread || watches.selectedWatchThread->id != threadID
        || m_conversation.state().selectedThreadID.get() != threadID)
        return;
    // A run of this window streams into the thread, and a relay watch follows a subagent's file:
    // they show what is written, and the thread is read again when they end.
    if (m_views.runIDForThread(threadID) || watches.postRelayThreadByThreadID.contains(threadID))
        return;
    if (watches.selectedRefreshInFlight || m_conversation.state().selectedThreadLoadTask.isRunning()) {
        watches.selectedRefreshPending = true;
        if (!watches.selectedRefreshInFlight) {
            // The selection's own load may have read the file before this change: look again
            // once it is through.
            m_services.clock->singleShot(watcherDebounce, m_window, [this, threadID] {
                if (m_state.selectedRefreshPending) {
                    m_state.selectedRefreshPending = false;
                    enqueueTranscriptRealtimeEvent(
                        { TranscriptRealtimeEventPayload::SelectedThreadRefresh{ threadID, false } });
                }
            });
        }
        return;
    }
    watches.selectedRefreshInFlight = true;
    const ClaudeThreadSummary thread = *watches.selectedWatchThread;
    QList<ClaudeThreadSummary> predecessors = m_threads.predecessorThreadSummaries(thread);
    std::ranges::reverse(predecessors); // oldest first
    // The last signature this window read of the file: the watch's own, else the selection's.
    std::optional<TranscriptFileSignature> last = watches.selectedTranscriptLastSignature;
    const MessageCacheState &cache = m_conversation.cache();
    if (!last && cache.cachedTranscriptSignatureByThreadID.contains(threadID))
        last = cache.cachedTranscriptSignatureByThreadID.value(threadID);
    std::shared_ptr<TranscriptStoragePort> transcripts = m_services.transcripts;
    std::shared_ptr<AgentRunStore> store = m_services.agentRunStore;
    // The same read as the selection's load: the whole history with the threads it continues and
    // the stored run records, so that nothing the thread showed goes missing.
    BackgroundJob::run(
        m_window,
        [transcripts, store, thread, predecessors, last, force, entry = m_metadata.entry(thread.id)] {
            TranscriptReload reload;
            reload.signature = transcripts->transcriptSignature(thread.transcriptPath);
            if (!force && sameSignature(reload.signature, last)) {
                reload.unchanged = true;
                return reload;
            }
            const auto options = ClaudeStorageService::ThreadMessageLoadOptions::complete();
            for (const ClaudeThreadSummary &predecessor : predecessors) {
                reload.messages.append(SelectionController::interleaveStoredRunRecords(
                    store.get(), predecessor, transcripts->loadThreadMessages(predecessor, options)));
            }
            reload.result = transcripts->loadThreadMessages(thread, options);
            reload.messages.append(SelectionController::interleaveStoredRunRecords(store.get(), thread, reload.result));
            reload.presented = ThreadMetadata::present(reload.messages, entry);
            return reload;
        },
        [this, thread](TranscriptReload reload) {
            TranscriptWatchState &watches = m_state;
            if (!watches.selectedWatchThread || watches.selectedWatchThread->id != thread.id)
                return; // the selection moved on
            if (!reload.unchanged) {
                watches.selectedTranscriptLastSignature = reload.signature;
                QList<ChatMessage> list = m_conversation.cacheWholeHistory(
                    thread, reload.presented, reload.result.cliContextInputTokens, reload.signature);
                if (m_conversation.state().selectedThreadID.get() == thread.id && !m_views.runIDForThread(thread.id)) {
                    keepTrailingNotices(m_messages.list(), list);
                    if (list != m_messages.list()) {
                        m_messages.show(list);
                        m_permissions.reconcilePendingPermissionRequests();
                    }
                    m_conversation.setContextTokens(reload.result.cliContextInputTokens);
                }
            }
            finishSelectedThreadRefresh();
        });
}

void TranscriptSyncController::finishSelectedThreadRefresh()
{
    TranscriptWatchState &watches = m_state;
    watches.selectedRefreshInFlight = false;
    if (watches.selectedRefreshPending && watches.selectedWatchThread) {
        watches.selectedRefreshPending = false;
        enqueueTranscriptRealtimeEvent(
            { TranscriptRealtimeEventPayload::SelectedThreadRefresh{ watches.selectedWatchThread->id, false } });
    }
}

// --- Teardown -----------------------------------------------------------------------------------

void TranscriptSyncController::stopTranscriptWatchers()
{
    TranscriptWatchState &watches = m_state;
    for (const QUuid &runID : watches.liveWatchByRunID.keys())
        stopLiveTranscriptWatch(runID);
    for (const QString &threadID : watches.postRelayThreadByThreadID.keys())
        stopPostRelayTranscriptWatch(threadID);
    for (const QString &threadID : watches.postRelayTranscriptWatcherByThreadID.keys())
        stopPostRelayTranscriptWatch(threadID);
    stopSelectedThreadWatch();
    watches.transcriptRealtimeEventQueue.clear();
    watches.transcriptRealtimeDrainScheduled = false;
}

void TranscriptSyncController::tearDown()
{
    stopTranscriptWatchers();
    for (TaskHandle &task : m_state.postRelayTranscriptSafetyTasksByThreadID)
        task.cancel();
}
