#pragma once

#include "agents/claude/streaming_event.h"
#include "model/agent_approval_request.h"
#include "model/git_diff_line.h"
#include "model/plan_requests.h"
#include "viewmodel/services/stream_event_buffer.h"

#include <QObject>
#include <QUuid>

#include <optional>

class Conversation;
class RunActivity;
class RunEditTracker;
class RunPersistenceController;
class RunRenderController;
class ThreadMetadata;
struct AgentRunRecord;
struct Run;
struct RunTableState;
struct Services;

// Where a run's streamed events change the window: each event, applied on the GUI thread in the
// order the run produced it, updates the run's live record (log, activity, narrative, reasoning,
// final summary, edited files, to-dos, ids) and the run's streaming state, then asks for the record
// to be saved and drawn. An event of a run without a live record (not started, or already torn
// down) changes nothing. What the parts above the runs act on (a question for the user, an edit
// git should see) it tells through its signals, which the Runs feature passes on. Part of the Runs
// feature (runs.h), which builds it over its run table. GUI thread.
class StreamEventHandler : public QObject
{
    Q_OBJECT

public:
    StreamEventHandler(RunTableState &state, Conversation &conversation, RunActivity &activity,
        const Services &services, ThreadMetadata &metadata, RunEditTracker &edits,
        RunPersistenceController &persistence, RunRenderController &render);

    void handleStreamingEvent(const QUuid &runID, const ClaudeCLIService::StreamingEvent &event,
        const std::optional<QUuid> &composingContextID);

    // A batch from a run's event buffer, event by event.
    void handleBatch(const QUuid &runID, const QList<StreamEventBuffer::Entry> &batch);

Q_SIGNALS:
    // A Codex run asks to run a command or change files.
    void approvalRequested(const AgentApprovalRequest &request, const QUuid &runID);
    // A run in plan mode asked the user questions.
    void planQuestionsAsked(const PlanUserInputRequest &request, const QUuid &runID);
    // A run that asked no plan question asks to leave plan mode.
    // The agent left plan mode with this plan (markdown; empty when it gave none).
    void planExitRequested(const QUuid &runID, const QString &plan);
    // A run edited files, or ran a step that may have (once per event: a burst sends many).
    void filesEdited();
    // A run created a file: the rows its record now stores for it.
    void createdFileDiffRecorded(const QString &runID, const QString &path, const QList<GitDiffLine> &rows);

private:
    // A hand-off run's session became known: it is the successor of the thread it continues.
    void linkProviderHandoffSuccessor(const QUuid &runID, const QString &threadID);
    // An edit that came with its counts (with `logLine` its "Edited" line).
    void recordEdit(Run &run, AgentRunRecord &record, const ClaudeCLIService::StreamFileEdit &edit, bool logLine);
    struct Step; // what one applied event asks for afterwards

    // The events, one kind each.
    void boundary(Run &run, AgentRunRecord &record);
    void endOfStream(Run &run, AgentRunRecord &record);
    void onCommand(Run &run, AgentRunRecord &record, const QString &text);
    void onStdoutLine(Run &run, AgentRunRecord &record, const QString &line);
    void onStderrLine(Run &run, AgentRunRecord &record, const QString &line);
    void onJsonEvent(Run &run, AgentRunRecord &record, const ClaudeCLIService::StreamingEvent::JsonEvent &json);
    // The end of a command the user allowed: its step's line says it was allowed and ran, with
    // the whole command (its step's, when the event names none).
    static void markRanAfterApproval(const AgentRunRecord &record, const QString &toolUseID,
        std::optional<QString> &line, std::optional<QString> &command);
    void onFileEditSnapshot(
        Run &run, AgentRunRecord &record, const ClaudeCLIService::StreamingEvent::FileEditSnapshot &snapshot);
    void onSessionID(
        Run &run, AgentRunRecord &record, const QString &sessionID, const std::optional<QUuid> &composingContextID);

    // Reasoning and answer text.
    void reasoningReset(Run &run);
    void closeNarrativeSegment(Run &run, AgentRunRecord &record);
    void discardLiveNarrative(Run &run, AgentRunRecord &record);
    // Takes a retried message's void text off the end of the summary and the live narrative.
    void discardRetriedText(Run &run, AgentRunRecord &record, const QString &discarded);
    void onReasoningDelta(Run &run, AgentRunRecord &record, const QString &delta);
    void onReasoning(Run &run, AgentRunRecord &record, const QString &text);
    void onAssistantDelta(
        Run &run, AgentRunRecord &record, const ClaudeCLIService::StreamingEvent::AssistantDelta &delta);
    void onAssistantText(Run &run, AgentRunRecord &record, const QString &text, bool isSnapshot);
    void syncLiveReasoningEntry(Run &run, AgentRunRecord &record);
    void syncLiveNarrativeEntry(Run &run, AgentRunRecord &record);
    void setFinalSummary(Run &run, AgentRunRecord &record, QString summary);

    // Narrative lines staged at a boundary without a live narrative entry.
    void flushAssistantTextBuffer(Run &run, AgentRunRecord &record);
    void stageCompleteBufferLines(Run &run, AgentRunRecord &record);
    void stageNarrativeLine(Run &run, const QString &text);
    void commitStagedNarrativeLines(Run &run, AgentRunRecord &record);

    bool isPlanContinuationSuppressed(const Run &run) const;
    bool usesCodexCLI(const Run &run) const;

    RunTableState &m_state;
    Conversation &m_conversation;
    RunActivity &m_activity;
    const Services &m_services;
    ThreadMetadata &m_metadata;
    RunEditTracker &m_edits;
    RunPersistenceController &m_persistence;
    RunRenderController &m_render;
};
