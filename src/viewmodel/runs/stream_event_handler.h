#pragma once

#include "agents/claude/streaming_event.h"
#include "viewmodel/services/stream_event_buffer.h"

#include <QUuid>

#include <optional>

class SourceControl;
class Conversation;
class RunActivity;
class RunEditTracker;
class RunPersistenceController;
class RunRenderController;
class ThreadMetadata;
struct AgentRunRecord;
struct Run;
struct Services;
class PermissionRequestController;
class PlanRequestController;
struct WindowState;

// Where a run's streamed events change the window: each event, applied on the GUI thread in the
// order the run produced it, updates the run's live record (log, activity, narrative, reasoning,
// final summary, edited files, to-dos, ids) and the run's streaming state, then asks for the record
// to be saved and drawn. An event of a run without a live record (not started, or already torn
// down) changes nothing.
class StreamEventHandler
{
public:
    StreamEventHandler(WindowState &state, Conversation &conversation, RunActivity &activity, const Services &services,
        PermissionRequestController &permissions, PlanRequestController &plans, const SourceControl &git,
        RunEditTracker &edits, RunPersistenceController &persistence, RunRenderController &render,
        ThreadMetadata &metadata);

    void handleStreamingEvent(const QUuid &runID, const ClaudeCLIService::StreamingEvent &event,
        const std::optional<QUuid> &composingContextID);

    // A batch from a run's event buffer, event by event.
    void handleBatch(const QUuid &runID, const QList<StreamEventBuffer::Entry> &batch);

private:
    // A hand-off run's session became known: it is the successor of the thread it continues.
    void linkProviderHandoffSuccessor(const QUuid &runID, const QString &threadID);
    struct Step; // one event applied to one run
    friend struct Step;

    // Reasoning and answer text.
    void reasoningReset(Run &run);
    void closeNarrativeSegment(Run &run, AgentRunRecord &record);
    void discardLiveNarrative(Run &run, AgentRunRecord &record);
    // Takes a retried message's void text off the end of the summary and the live narrative.
    void discardRetriedText(Run &run, AgentRunRecord &record, const QString &discarded);
    void onReasoningDelta(Run &run, AgentRunRecord &record, const QString &delta);
    void onReasoning(Run &run, AgentRunRecord &record, const QString &text);
    void onAssistantDelta(Run &run, AgentRunRecord &record, const QString &delta);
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

    WindowState &m_state;
    Conversation &m_conversation;
    RunActivity &m_activity;
    const Services &m_services;
    PermissionRequestController &m_permissions;
    PlanRequestController &m_plans;
    const SourceControl &m_git;
    RunEditTracker &m_edits;
    RunPersistenceController &m_persistence;
    RunRenderController &m_render;
    ThreadMetadata &m_metadata;
};
