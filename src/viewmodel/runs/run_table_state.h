#pragma once

#include "agents/claude/streaming_event.h"
#include "model/agent_run_record.h"
#include "model/ai_provider.h"
#include "model/chat_execution_mode.h"
#include "model/chat_message.h"
#include "model/pending_sidebar_thread.h"
#include "runs/run_narrative.h"
#include "runs/summary_index.h"
#include "viewmodel/base/published.h"
#include "viewmodel/base/task_handle.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>

class StreamEventBuffer;

// The short form of a run's streaming reasoning shown while the agent thinks.
struct LiveReasoningCompaction {
    QString thought; // the current sentence, runs of white space as one space, at most 182 characters
    int thoughtCount = 0; // characters of the current sentence so far, also past the kept 182
    bool hasOpenWhitespace = false;
    std::optional<QChar> lastSignificantCharacter;
    bool operator==(const LiveReasoningCompaction &) const = default;
};

// One line of activity narrative staged from streamed assistant text.
struct StagedNarrativeLine {
    QString text;
    QDateTime timestamp;
    bool operator==(const StagedNarrativeLine &) const = default;
};

// A file's content before a run first edited it: whether it existed, and its UTF-8 text (absent
// when it did not exist or could not be read). The record stores it as it is.
using FileTextSnapshot = FileUndoSnapshot;

// Everything the window keeps about one run. The entry is made when the run starts and removed
// as a whole when the run is cleaned up (the end of finishing or cancelling it); "teardown" below
// is the streaming-state teardown (RunRenderController::clearStreamingState), which a clean-up runs
// first and which resets its members while the entry stays until the clean-up removes it.
struct Run {
    QUuid runID;

    // Identity and linkage; removed with the entry.
    std::optional<QString> projectPath;
    std::optional<AIProvider> provider;
    ChatExecutionMode executionMode = ChatExecutionMode::Standard;
    bool isSubagentRelay = false; // relays the user's message to a subagent of the parent session
    // The run task; taken out first of all when the run finishes, cancelled and taken out by a cancel.
    TaskHandle sendTask;

    // The live record and its messages.
    std::optional<AgentRunRecord> activeAgentRun; // teardown
    std::optional<QString> agentRunMessageID; // teardown: the message that shows the run's card
    std::optional<QList<AgentTodoItem>> todoItems; // empty at start; replaced by to-do snapshots
    std::optional<ChatMessage> optimisticUserMessage; // shown until the transcript holds it
    QList<ChatMessage> optimisticSteerMessages; // steers into a running run, until the transcript holds them
    std::optional<QString> pendingRunSessionID; // teardown: the session resumed, then the one reported
    std::optional<QString> pendingAssistantMessageID; // teardown

    // Streaming text state of the event handler, made on demand; all teardown (the narrative
    // buffer and its live entry also at a narrative boundary, the reasoning at a reasoning reset).
    std::optional<QString> pendingAssistantTextBuffer; // answer text since the last boundary
    RunNarrative::NarrativeDigestBuilder pendingAssistantNarrative; // the live narrative entry's text of that buffer
    std::optional<QString> pendingAssistantNarrativeLogEntryID;
    std::optional<QString> pendingReasoningText; // the current thought
    std::optional<QString> pendingReasoningLogEntryID;
    std::optional<LiveReasoningCompaction> liveReasoningCompaction;
    std::optional<QList<StagedNarrativeLine>> stagedNarrativeLines;
    RunSummaryIndex finalSummaryIndex; // follows activeAgentRun->finalSummary; teardown

    // Timing and the per-run tasks; all teardown.
    std::optional<QDateTime> lastEventAt; // the heartbeat calls a run silent for 1.8 s "thinking"
    std::optional<std::chrono::milliseconds> lastRenderAt; // monotonic; renders are 0.1 s apart
    TaskHandle pendingRenderTask; // the one delayed render
    TaskHandle pendingPersistenceTask; // the one delayed save of the record
    // The run's event buffer; the run task reaches it through the run's bridge. Closed at teardown.
    std::shared_ptr<StreamEventBuffer> eventBuffer;
    std::optional<ClaudeCLIService::PermissionBridgeMode> permissionBridgeMode; // teardown
    // The permission bridge session the run's CLI asks through; taken out (and the session's files
    // removed) when the run's requests are dropped at its clean-up.
    std::optional<QString> permissionBridgeSessionID;
    // The tool uses of the commands the user allowed when the run asked: the step of each says,
    // once its command ran, that it was allowed.
    QSet<QString> allowedCommandToolUseIDs;
    // The run asked a plan question: its streamed text does not continue the plan until the
    // stream ends.
    bool suppressesPlanContinuation = false;
    // The run's output reported a usage limit; read when the finished run is checked for it.
    bool reportedUsageLimit = false;

    // Edit accounting until the run's record is finalised (its observed paths and snapshots outlive
    // the entry: RunFileTracking).
    QSet<QString> pendingEditingPaths; // announced, not yet settled
    QSet<QString> directEditCountedPaths; // counts came with an edit event
};

// What the window keeps of a run after its entry is gone: the files it touched, until the window's
// run state is torn down (the diffs and the undo of its edits read them), and the git refs its diff
// is taken between, until both are in its record or no run of the window works any more.
struct RunFileTracking {
    QStringList observedFilePaths; // absolute paths seen in the output, oldest first, at most 512
    QSet<QString> observedFilePathSet;
    QHash<QString, FileTextSnapshot> preEditFileSnapshots; // path -> content before the first edit
    std::optional<QString> diffBaselineRef; // the working tree's ref when the run started
    std::optional<QString> diffFinalRef; // the one when it was cleaned up
};

using RunTable = QHash<QUuid, Run>;

// Whether any run of the window is at work: a run task exists, or a record is still running.
bool hasActiveRuns(const RunTable &runs);

// The runs of the window, written by the Runs feature only (runs.h).
struct RunTableState {
    RunTable runs;
    QHash<QUuid, RunFileTracking> fileTrackingByRunID;
    // One heartbeat for all runs, alive while a record is running.
    TaskHandle agentRunHeartbeatTask;
};
