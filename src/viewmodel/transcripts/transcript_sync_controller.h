#pragma once

#include "model/claude_thread_summary.h"
#include "viewmodel/transcripts/transcript_watch_state.h"

#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>

class Threads;
class Conversation;
class Messages;
struct TranscriptReload;
class MessageViews;
class QObject;
class ThreadMetadata;
struct Services;
struct ThreadMessagesLoadResult;
class PermissionRequestController;
class Runs;

// Keeps threads in step with transcript files that another process writes:
// - the live watch of a run that relays a message to a subagent (by run id): the subagent writes
//   its answer only to its own transcript, which the thread shows while the run lasts;
// - the post-relay watch of that subagent's thread (by thread id) after the relay run ended,
//   until the transcript shows the turn ended or nothing changed for 90 s;
// - the selected thread, while no run of this window owns it, so that a CLI working on it in a
//   terminal shows its new messages here as it writes them.
// Each watch has a file watcher (120 ms debounce) and, for the first two, a safety re-read every
// 20 s. Every reason to look at a file becomes one event of the window's realtime queue, drained
// on the GUI thread in one turn; the refresh decisions coalesce them (one reload in flight per
// watch, a pending flag, the file's signature). Reloads read the tail on a worker thread; the GUI
// thread never reads a transcript.
class TranscriptSyncController
{
public:
    static constexpr std::chrono::milliseconds watcherDebounce{ 120 };
    static constexpr std::chrono::seconds safetyPollPeriod{ 20 };
    static constexpr std::chrono::seconds postRelayIdleLimit{ 90 };

    TranscriptSyncController(const Threads &threads, Conversation &conversation, Messages &messages, Runs &runs,
        const Services &services, PermissionRequestController &permissions, ThreadMetadata &metadata,
        const MessageViews &views, QObject *window);

    const TranscriptWatchState &state() const { return m_state; }

    // The realtime queue.
    void enqueueTranscriptRealtimeEvent(const TranscriptRealtimeEventPayload &payload);
    void drainTranscriptRealtimeEvents();

    // The live watch of a relay run.
    void startLiveTranscriptWatch(const ClaudeThreadSummary &thread, const QUuid &runID);
    void stopLiveTranscriptWatch(const QUuid &runID);
    void handleLiveTranscriptRefresh(const QUuid &runID, bool force);

    // The post-relay watch of a subagent thread; the relayed message the transcript does not hold
    // yet stays on screen until it does.
    void startPostRelayWatch(const QString &threadID, const std::optional<ChatMessage> &pendingUserMessage = {});
    void stopPostRelayTranscriptWatch(const QString &threadID);
    void handlePostRelayTranscriptRefresh(const QString &threadID, bool force);
    // One safety re-read; false when the watch is over.
    bool postRelaySafetyTick(const QString &threadID);

    // The selected thread's watch follows the selection.
    void followSelectedThread();
    void handleSelectedThreadRefresh(const QString &threadID, bool force);

    // Teardown: every watch stops and the queue empties.
    void stopTranscriptWatchers();
    // The window goes away: every watch stops and no safety re-read is left waiting.
    void tearDown();

private:
    std::shared_ptr<FileSystemChangeWatcher> startWatcher(const QString &path, std::function<void()> onChange);
    TaskHandle startSafetyPoll(std::function<bool()> tick);
    void applyLiveTranscriptReload(
        const QUuid &runID, const ClaudeThreadSummary &thread, const TranscriptReload &reload);
    // A re-read list with a pending user message: matched to the transcript's copy of it (which
    // takes its labels, and `pending` is let go), else appended until a later reload finds it.
    QList<ChatMessage> withPendingUserMessage(
        std::optional<ChatMessage> &pending, const QString &threadID, QList<ChatMessage> list);
    void finishLiveTranscriptRefresh(const QUuid &runID);
    // The run's live watch; null when it has none.
    LiveTranscriptWatch *liveWatchOf(const QUuid &runID);
    void applyPostRelayTranscriptReload(
        const QString &threadID, const ClaudeThreadSummary &thread, const TranscriptReload &reload);
    void finishPostRelayRefresh(const QString &threadID);
    void stopSelectedThreadWatch();
    void finishSelectedThreadRefresh();
    // Stores a tail window of a thread's messages in the cache, unless its whole history is there.
    void writeTailToCache(const QString &threadID, const QList<ChatMessage> &messages,
        std::optional<qint64> cliContextInputTokens, const std::optional<TranscriptFileSignature> &signature);
    template <typename Payload> void removeQueuedEvents(const std::function<bool(const Payload &)> &matches);

    TranscriptWatchState m_state;
    const Threads &m_threads;
    Conversation &m_conversation;
    Messages &m_messages;
    Runs &m_runs;
    const Services &m_services;
    PermissionRequestController &m_permissions;
    ThreadMetadata &m_metadata;
    const MessageViews &m_views;
    QObject *m_window;
};
