#pragma once

#include "agents/claude/streaming_event.h"
#include "model/agent_approval_request.h"
#include "model/agent_run_record.h"
#include "model/chat_message.h"
#include "model/git_diff_line.h"
#include "model/plan_requests.h"
#include "viewmodel/runs/run_table_state.h"
#include "viewmodel/services/run_task.h"
#include "viewmodel/services/stream_event_buffer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class Conversation;
class Messages;
class RunActivity;
class RunEditTracker;
class RunPersistenceController;
class RunRenderController;
class StreamEventHandler;
class ThreadMetadata;
struct Services;

// The window's runs: the run table (one Run per run id, made when a run is sent and removed as a
// whole by its clean-up), what must outlive a run (its file tracking), the events its agent streams,
// the pacing of its card's redraws and of its record's saves, and whether any run of the window
// works ("generating", republished here whenever the table changes in a way that can change it).
// The only writer of RunTableState: the send, the finish, the clean-up, the diffs and the requests
// change a run through the operations below and read it through state(). What the parts above the
// runs act on (a question for the user, an edit git should see) it tells through its signals.
// GUI thread; every delay goes through the window's Clock.
class Runs : public QObject
{
    Q_OBJECT

public:
    // `window` bounds the runs' timers and event buffers: once it is gone nothing more is applied.
    Runs(const Services &services, Conversation &conversation, RunActivity &activity, Messages &messages,
        ThreadMetadata &metadata, QObject *window);
    ~Runs() override;

    const RunTableState &state() const { return m_state; }
    // The run's entry; null when the window has none of it.
    const Run *run(const QUuid &runID) const;
    // What the runs' output says of their files: the paths, the snapshots before the first edit and
    // the diffs they give.
    const RunEditTracker &edits() const { return *m_edits; }

    // --- A run starts ---

    // The run's entry: the table holds it from here on, before anything of the run can report.
    void registerRun(Run run);
    // The user's message of the run, shown until the transcript holds it.
    void setOptimisticUserMessage(const QUuid &runID, const ChatMessage &message);
    // The run's live record and what comes with it: its card's message id, an empty to-do list, the
    // session it resumes and the permission bridge session its CLI asks through (none: none), the
    // first save (at once when the session is known), the heartbeat and the run's event buffer,
    // which it returns.
    std::shared_ptr<StreamEventBuffer> beginRecord(const QUuid &runID, const AgentRunRecord &record,
        const std::optional<QString> &sessionID, const std::optional<QString> &bridgeSessionID);
    // A new event buffer for a run of the window: its batches are applied as the run's streamed
    // events while the window lives.
    std::shared_ptr<StreamEventBuffer> makeEventBuffer(const QUuid &runID);
    // Starts the run's task on the route (RunTask::start); `finish` gets its outcome on the GUI
    // thread unless the task is cancelled first.
    void startTask(const QUuid &runID, std::shared_ptr<AgentRunRoute> route, RunTaskInputs inputs, StreamBridge bridge,
        std::function<void(const RunOutcome &outcome)> finish);

    // --- While it runs ---

    // A batch of streamed events as the run's event buffer hands it over, applied in order.
    void handleStreamedBatch(const QUuid &runID, const QList<StreamEventBuffer::Entry> &batch);
    // One streamed event, applied to the run's live record and streaming state, then saved and drawn.
    void handleStreamingEvent(const QUuid &runID, const ClaudeCLIService::StreamingEvent &event,
        const std::optional<QUuid> &composingContextID);
    // The user allowed a command the CLI of a run asked about through this permission bridge
    // session: the command's step, still waiting for approval, runs now.
    void commandAllowed(const QString &bridgeSessionID, const QString &command);
    // The same for the command of this tool use (a Codex item) of the run.
    void commandAllowed(const QUuid &runID, const QString &toolUseID);
    // A steer the run's live turn took, shown until the transcript holds it.
    void appendOptimisticSteerMessage(const QUuid &runID, const ChatMessage &message);
    // A re-read of the run's transcript: the steers it holds are no longer kept by the run; they
    // come back each with the transcript's message of it.
    QList<std::pair<ChatMessage, ChatMessage>> confirmOptimisticSteerMessages(
        const QUuid &runID, const QList<ChatMessage> &reread);
    // The transcript holds the run's user message now.
    void dropOptimisticUserMessage(const QUuid &runID);
    // Saves the run's live record now (the user leaves its conversation).
    void saveRecordNow(const QUuid &runID);
    // Starts the heartbeat when a record is running and none beats yet; stops it when none runs.
    void startHeartbeatIfNeeded();

    // --- Its record ---

    // The run's live record becomes `record` (a change the record's card shows with showRecord).
    void replaceRecord(const QUuid &runID, const AgentRunRecord &record);
    // Puts the record into the conversation on screen (and the composing context's list), replacing
    // the run's card in place; a record whose card is hidden takes the card out.
    void showRecord(const AgentRunRecord &record, const std::optional<QUuid> &composingContextID, bool live);
    // The run's announced edits that are on disk now go into `record` (a copy of its live record
    // being finished); the run forgets its pending and counted edits.
    void settlePendingEdits(const QUuid &runID, AgentRunRecord &record);
    // The finished record of the run: it becomes the live record, its pending redraw and save are
    // cancelled, and it is shown, merged into the lists of its thread and new chat not on screen.
    void adoptFinalRecord(
        const QUuid &runID, const AgentRunRecord &record, const std::optional<QUuid> &composingContextID);
    // The git ref of the working tree the run's diff is taken from (baseline) or to (final); both
    // outlive the run until dropDiffRefs.
    void keepDiffRef(const QUuid &runID, const QString &ref, bool final);
    // Forgets the run's refs, and its file tracking when nothing else is in it.
    void dropDiffRefs(const QUuid &runID);

    // --- It ends ---

    // The run's task has reported its end: false when it has none (cancelled, or finished already).
    bool endTask(const QUuid &runID);
    // Cancels the run's task, so its end is never reported.
    void cancelTask(const QUuid &runID);
    // The permission bridge session the run's CLI asked through, which the run no longer holds.
    std::optional<QString> takePermissionBridgeSession(const QUuid &runID);
    // The streaming-state teardown of one run: its event buffer closed, its pending redraw and save
    // cancelled, its live record and streaming state gone; the entry stays.
    void clearStreamingState(const QUuid &runID);
    // The run's teardown and its entry gone (its file tracking stays).
    void removeRun(const QUuid &runID);
    // Every run goes, with every run's file tracking (the window's runs are torn down): each event
    // buffer is closed and each pending redraw and save cancelled first. The permission bridge
    // sessions the runs held.
    QStringList clear();
    // The window goes away while its runs go on: every event buffer is closed (what is pending is
    // dropped) and every pending save cancelled.
    void detachFromWindow();

Q_SIGNALS:
    // A Codex run asks to run a command or change files.
    void approvalRequested(const AgentApprovalRequest &request, const QUuid &runID);
    // A run in plan mode asked the user questions.
    void planQuestionsAsked(const PlanUserInputRequest &request, const QUuid &runID);
    // A run that asked no plan question asks to leave plan mode.
    void planExitRequested(const QUuid &runID, const QString &plan);
    // A run edited files, or ran a step that may have (once per event: a burst sends many).
    void filesEdited();
    // A run created a file: the rows its record now stores for it.
    void createdFileDiffRecorded(const QString &runID, const QString &path, const QList<GitDiffLine> &rows);

private:
    // Whether any run works, told to the run activity (which publishes it only when it changed).
    void publishGenerating();
    // The allowed command's step runs now, and says once it ran that it was allowed.
    void runAllowedCommand(const QUuid &runID, const QString &toolUseID, const QString &command);

    const Services &m_services;
    RunActivity &m_activity;
    QObject *m_window;
    RunTableState m_state;
    std::unique_ptr<RunRenderController> m_render;
    std::unique_ptr<RunPersistenceController> m_persistence;
    std::unique_ptr<RunEditTracker> m_edits;
    std::unique_ptr<StreamEventHandler> m_stream;
};
