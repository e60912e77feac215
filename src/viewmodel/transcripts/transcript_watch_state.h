#pragma once

#include "model/agent_run_record.h"
#include "model/claude_thread_summary.h"
#include "viewmodel/base/task_handle.h"
#include "viewmodel/conversation/message_cache_state.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <variant>

class FileSystemChangeWatcher;

// A reload of a watched transcript, queued on the GUI thread. `force` reloads also when the file's
// signature did not change.
struct TranscriptRealtimeEventPayload {
    struct LiveRefresh {
        QUuid runID;
        bool force = false;
        bool operator==(const LiveRefresh &) const = default;
    };
    struct PostRelayRefresh {
        QString threadID;
        bool force = false;
        bool operator==(const PostRelayRefresh &) const = default;
    };
    // The selected thread's transcript, written by a process outside the window (the CLI in a
    // terminal) while no run of the window owns the thread.
    struct SelectedThreadRefresh {
        QString threadID;
        bool force = false;
        bool operator==(const SelectedThreadRefresh &) const = default;
    };
    std::variant<LiveRefresh, PostRelayRefresh, SelectedThreadRefresh> value;
    bool operator==(const TranscriptRealtimeEventPayload &) const = default;
};

struct TranscriptRealtimeEvent {
    quint64 sequence = 0; // the first event of a window gets 1
    TranscriptRealtimeEventPayload payload;
    bool operator==(const TranscriptRealtimeEvent &) const = default;
};

// The subagent transcript a relay run follows while it works; ended (TranscriptSyncController::
// stopLiveTranscriptWatch) by the run's clean-up, or when the thread's run is another.
struct LiveTranscriptWatch {
    ClaudeThreadSummary thread;
    std::shared_ptr<FileSystemChangeWatcher> watcher;
    TaskHandle safetyTask;
    std::optional<TranscriptFileSignature> lastSignature;
    bool refreshInFlight = false;
    bool refreshPending = false;
};

// The transcripts watched: a relay run's (by run id), those after a subagent relay (by thread id)
// and the selected thread's; written by TranscriptSyncController only.
struct TranscriptWatchState {
    QHash<QUuid, LiveTranscriptWatch> liveWatchByRunID;

    QHash<QString, TaskHandle> postRelayTranscriptSafetyTasksByThreadID;
    QHash<QString, std::shared_ptr<FileSystemChangeWatcher>> postRelayTranscriptWatcherByThreadID;
    QHash<QString, ClaudeThreadSummary> postRelayThreadByThreadID;
    QHash<QString, TranscriptFileSignature> postRelayTranscriptLastSignatureByThreadID;
    QHash<QString, QList<AgentRunRecord>> postRelayStoredRunRecordsByThreadID;
    QHash<QString, QDateTime> postRelayLastActivityAtByThreadID;
    // The relayed user message the subagent's transcript did not hold yet when the relay ended.
    QHash<QString, ChatMessage> postRelayPendingUserMessageByThreadID;
    QSet<QString> postRelayRefreshInFlightThreadIDs;
    QSet<QString> postRelayRefreshPendingThreadIDs;

    // The selected thread's transcript, followed while no run of the window owns the thread.
    std::shared_ptr<FileSystemChangeWatcher> selectedTranscriptWatcher;
    std::optional<ClaudeThreadSummary> selectedWatchThread;
    std::optional<TranscriptFileSignature> selectedTranscriptLastSignature;
    bool selectedRefreshInFlight = false;
    bool selectedRefreshPending = false;

    quint64 nextTranscriptRealtimeEventSequence = 0;
    QList<TranscriptRealtimeEvent> transcriptRealtimeEventQueue;
    bool transcriptRealtimeDrainScheduled = false;
};
