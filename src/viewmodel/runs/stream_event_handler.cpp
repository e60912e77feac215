#include "viewmodel/runs/stream_event_handler.h"

#include "json/claude/claude_tool_activity.h"
#include "model/agent_activity_label.h"
#include "model/context_key.h"
#include "model/message_text.h"
#include "model/plain_text.h"
#include "model/run_log.h"
#include "platform/clock.h"
#include "runs/run_narrative.h"
#include "runs/usage_limit_text.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/runs/run_edit_tracker.h"
#include "viewmodel/runs/run_persistence_controller.h"
#include "viewmodel/runs/run_render_controller.h"
#include "viewmodel/runs/run_table_state.h"
#include "viewmodel/services/services.h"

using namespace Qt::StringLiterals;
using ClaudeCLIService::MilestoneKind;
using ClaudeCLIService::StreamingEvent;

namespace {

// The log entry of the run's retries of an API request.
const QString apiRetryLogEntryID = QStringLiteral("api-retry");

template <typename... Cases> struct Overloaded : Cases... {
    using Cases::operator()...;
};

bool isStructuredDataLine(const QString &line)
{
    const QStringView trimmed = QStringView(line).trimmed();
    return (trimmed.startsWith(u'{') && trimmed.endsWith(u'}')) || (trimmed.startsWith(u'[') && trimmed.endsWith(u']'));
}

void recordInferredActivity(const QString &text, AgentRunRecord &record)
{
    if (const std::optional<AgentActivityLabel> label = inferActivityLabel(text))
        setCurrentActivity(*label, record);
}

// A to-do list whose items are all completed (an empty one too) is shown as no list.
QList<AgentTodoItem> shownTodoItems(const QList<AgentTodoItem> &items)
{
    const bool allCompleted = std::all_of(items.cbegin(), items.cend(),
        [](const AgentTodoItem &item) { return item.status.trimmed().toLower() == "completed"_L1; });
    return allCompleted ? QList<AgentTodoItem>() : items;
}

} // namespace

StreamEventHandler::StreamEventHandler(RunTableState &state, Conversation &conversation, RunActivity &activity,
    const Services &services, ThreadMetadata &metadata, RunEditTracker &edits, RunPersistenceController &persistence,
    RunRenderController &render)
    : m_state(state)
    , m_conversation(conversation)
    , m_activity(activity)
    , m_services(services)
    , m_metadata(metadata)
    , m_edits(edits)
    , m_persistence(persistence)
    , m_render(render)
{ }

void StreamEventHandler::handleBatch(const QUuid &runID, const QList<StreamEventBuffer::Entry> &batch)
{
    // A new chat's run follows its chat until the chat is handed to a listed thread mid-run; its
    // later events belong to that thread.
    for (const StreamEventBuffer::Entry &entry : batch)
        handleStreamingEvent(runID, entry.event, m_activity.composingContextOfRun(runID));
}

bool StreamEventHandler::isPlanContinuationSuppressed(const Run &run) const
{
    return run.suppressesPlanContinuation;
}

bool StreamEventHandler::usesCodexCLI(const Run &run) const
{
    return run.provider && ::usesCodexCLI(*run.provider);
}

// What applying one event asks for afterwards: a redraw at once, a save at once.
struct StreamEventHandler::Step {
    bool force = false;
    bool immediateSave = false;
};

void StreamEventHandler::handleStreamingEvent(
    const QUuid &runID, const StreamingEvent &event, const std::optional<QUuid> &composingContextID)
{
    const auto found = m_state.runs.find(runID);
    if (const auto *mode = event.as<StreamingEvent::PermissionBridgeModeChanged>()) {
        if (found != m_state.runs.end())
            found->permissionBridgeMode = mode->mode;
        return;
    }
    if (found == m_state.runs.end() || !found->activeAgentRun)
        return;
    Run &run = *found;
    run.lastEventAt = m_services.clock->now();
    // The record is changed where it lives, so a long summary is appended to, not copied.
    AgentRunRecord &record = *run.activeAgentRun;

    Step step;
    std::visit(
        Overloaded{
            [&](const StreamingEvent::Command &command) { onCommand(run, record, command.text); },
            [&](const StreamingEvent::StdoutLine &output) { onStdoutLine(run, record, output.line); },
            [&](const StreamingEvent::StderrLine &output) { onStderrLine(run, record, output.line); },
            [&](const StreamingEvent::JsonEvent &json) { onJsonEvent(run, record, json); },
            [&](const StreamingEvent::FileEditSnapshot &snapshot) { onFileEditSnapshot(run, record, snapshot); },
            [&](const StreamingEvent::FileEdited &edited) {
                boundary(run, record);
                recordEdit(run, record, edited.edit, true);
                Q_EMIT filesEdited();
            },
            [&](const StreamingEvent::SubagentFileEdited &edited) { recordEdit(run, record, edited.edit, false); },
            [&](const StreamingEvent::TurnBoundary &turn) {
                boundary(run, record);
                if (turn.summary)
                    RunLog::appendRunLogEntry(record, AgentRunLogKind::Milestone, *turn.summary);
                setCurrentActivity(AgentActivityLabel::Thinking, record);
                step.force = true;
            },
            [&](const StreamingEvent::Reasoning &reasoning) { onReasoning(run, record, reasoning.text); },
            [&](const StreamingEvent::ReasoningDelta &delta) { onReasoningDelta(run, record, delta.text); },
            [&](const StreamingEvent::AssistantDelta &delta) { onAssistantDelta(run, record, delta); },
            [&](const StreamingEvent::AssistantSnapshot &snapshot) {
                onAssistantText(run, record, snapshot.text, true);
            },
            [&](const StreamingEvent::ResultText &result) { onAssistantText(run, record, result.text, false); },
            [&](const StreamingEvent::TodoSnapshot &todo) {
                QList<AgentTodoItem> items = shownTodoItems(todo.todos);
                if (run.todoItems && *run.todoItems == items)
                    return;
                run.todoItems = std::move(items);
                step.force = true;
            },
            [&](const StreamingEvent::PlanUserInput &plan) {
                record.hadPlanQuestions = true;
                record.showsInlineChatDisplay = false;
                discardLiveNarrative(run, record);
                run.suppressesPlanContinuation = true;
                Q_EMIT planQuestionsAsked(plan.request, run.runID);
                step.force = true;
            },
            [&](const StreamingEvent::PlanExitMode &plan) {
                if (isPlanContinuationSuppressed(run))
                    return;
                if (const auto path = PlainText::nonBlankTrimmed(plan.request.planFilePath))
                    record.planFilePath = *path;
                Q_EMIT planExitRequested(run.runID, plan.request.plan);
                step.force = true;
            },
            [&](const StreamingEvent::ApprovalRequest &approval) {
                Q_EMIT approvalRequested(approval.request, run.runID);
                step.force = true;
            },
            [&](const StreamingEvent::SessionID &session) {
                onSessionID(run, record, session.id, composingContextID);
                step.immediateSave = step.force = true;
            },
            [&](const StreamingEvent::AssistantMessageID &message) {
                record.assistantMessageID = message.id;
                run.pendingAssistantMessageID = message.id;
                step.immediateSave = step.force = true;
            },
            [&](const StreamingEvent::PermissionBridgeModeChanged &) {},
            [&](const StreamingEvent::Completed &) {
                endOfStream(run, record);
                setCurrentActivity(AgentActivityLabel::Summarizing, record);
                step.force = true;
            },
            [&](const StreamingEvent::Failed &failure) {
                if (UsageLimitText::isUsageLimitMessage(failure.reason))
                    run.reportedUsageLimit = true;
                endOfStream(run, record);
                if (const QString reason = failure.reason.trimmed(); !reason.isEmpty())
                    RunLog::appendRunLogEntry(record, AgentRunLogKind::Stderr, reason);
                recordInferredActivity(failure.reason, record);
                step.force = true;
            },
        },
        event.value);

    m_persistence.scheduleAgentRunPersistence(runID, step.immediateSave);
    m_render.renderAgentRun(runID, composingContextID, step.force);
}

void StreamEventHandler::boundary(Run &run, AgentRunRecord &record)
{
    reasoningReset(run);
    closeNarrativeSegment(run, record);
}

void StreamEventHandler::endOfStream(Run &run, AgentRunRecord &record)
{
    run.suppressesPlanContinuation = false;
    reasoningReset(run);
    discardLiveNarrative(run, record);
    setFinalSummary(
        run, record, MessageText::collapseRepeatedText(MessageText::stripWritingDirective(record.finalSummary)));
}

void StreamEventHandler::onCommand(Run &run, AgentRunRecord &record, const QString &text)
{
    boundary(run, record);
    RunLog::appendRunLogEntry(record, AgentRunLogKind::Command, text);
    m_edits.recordObservedFilePaths(text, run.runID);
    setCurrentActivity(AgentActivityLabel::Running, record);
    m_edits.recordFileEdit(run, record);
    Q_EMIT filesEdited();
}

void StreamEventHandler::onStdoutLine(Run &run, AgentRunRecord &record, const QString &line)
{
    const bool structured = isStructuredDataLine(line);
    if (!structured)
        m_edits.recordObservedFilePaths(line, run.runID);
    if (RunNarrative::isLoggableOutputLine(line))
        RunLog::appendRunLogEntry(record, AgentRunLogKind::Stdout, line);
    if (!structured)
        recordInferredActivity(line, record);
}

void StreamEventHandler::onStderrLine(Run &run, AgentRunRecord &record, const QString &line)
{
    m_edits.recordObservedFilePaths(line, run.runID);
    RunLog::appendRunLogEntry(
        record, MessageText::isErrorLine(line) ? AgentRunLogKind::Stderr : AgentRunLogKind::Info, line);
    recordInferredActivity(line, record);
}

void StreamEventHandler::onJsonEvent(Run &run, AgentRunRecord &record, const StreamingEvent::JsonEvent &json)
{
    if (json.discardedText)
        discardRetriedText(run, record, *json.discardedText);
    if (json.kind == MilestoneKind::Subagent) {
        RunLog::appendRunLogEntry(record, AgentRunLogKind::Milestone, json.summary);
        return;
    }
    // The CLI retrying a request it got no answer to: one step of the run that says so as it goes,
    // each retry taking the place of the one before.
    if (json.kind == MilestoneKind::ApiRetry) {
        RunLog::settleRunLogEntry(record, apiRetryLogEntryID, json.summary);
        return;
    }
    const bool streamEvent = json.kind == MilestoneKind::Raw && json.rawType.toLower() == "stream_event"_L1;
    if (!streamEvent)
        reasoningReset(run);
    if (json.kind == MilestoneKind::Tool || json.kind == MilestoneKind::File)
        closeNarrativeSegment(run, record);
    std::optional<QString> line = RunNarrative::activityLogText(json.type(), json.summary);
    std::optional<QString> command = json.command;
    if (json.toolUseID && run.allowedCommandToolUseIDs.contains(*json.toolUseID))
        markRanAfterApproval(record, *json.toolUseID, line, command);
    if (!line) {
        // A step's earlier line is not left standing for a later one that says nothing.
        if (json.toolUseID)
            RunLog::settleRunLogEntry(record, RunLog::toolUseEntryPrefix + *json.toolUseID, QString());
        return;
    }
    m_edits.recordObservedFilePaths(*line, run.runID);
    if (json.toolUseID)
        RunLog::settleRunLogEntry(record, RunLog::toolUseEntryPrefix + *json.toolUseID, *line, command);
    else
        RunLog::appendRunLogEntry(record, AgentRunLogKind::Milestone, *line);
    const std::optional<QString> editing = RunNarrative::editingTargetName(*line);
    const std::optional<QString> resolved
        = editing ? m_edits.resolveObservedFilePath(*editing, run.runID, run.projectPath) : std::nullopt;
    if (resolved) {
        m_edits.capturePreEditSnapshot(*resolved, run.runID);
        run.pendingEditingPaths.insert(*resolved);
    } else {
        m_edits.recordFileEdit(run, record);
    }
    recordInferredActivity(*line, record);
    if (json.kind == MilestoneKind::Tool || editing || RunLog::parseEditedLogLine(*line))
        Q_EMIT filesEdited();
}

void StreamEventHandler::markRanAfterApproval(const AgentRunRecord &record, const QString &toolUseID,
    std::optional<QString> &line, std::optional<QString> &command)
{
    using ClaudeRecords::CommandProgress;
    // The command's end: a line saying it finished, or (Codex) none, its output following. A
    // refusal or the line of its run stays as it is.
    if (!command) {
        const QString entryID = RunLog::toolUseEntryPrefix + toolUseID;
        const auto step = std::ranges::find_if(
            record.logEntries, [&](const AgentRunLogEntry &entry) { return entry.id == entryID; });
        if (step == record.logEntries.cend() || !step->detailText)
            return;
        command = step->detailText;
    }
    if (line && *line != ClaudeRecords::commandProgressLine(CommandProgress::Finished, *command))
        return;
    line = ClaudeRecords::commandProgressLine(CommandProgress::FinishedAfterApproval, *command);
}

void StreamEventHandler::onFileEditSnapshot(
    Run &run, AgentRunRecord &record, const StreamingEvent::FileEditSnapshot &snapshot)
{
    boundary(run, record);
    const QString path = snapshot.path.trimmed();
    if (path.isEmpty())
        return;
    // Under the key the announcement's snapshot of the file has.
    const QString key = m_edits.resolveObservedFilePath(path, run.runID, run.projectPath).value_or(path);
    m_edits.storePreEditSnapshot(key, { snapshot.exists, snapshot.content }, run);
    run.pendingEditingPaths.insert(key);
}

void StreamEventHandler::onSessionID(
    Run &run, AgentRunRecord &record, const QString &sessionID, const std::optional<QUuid> &composingContextID)
{
    record.sessionID = sessionID;
    run.pendingRunSessionID = sessionID;
    if (run.optimisticUserMessage)
        m_metadata.recordMessagePresentationFallbacks(*run.optimisticUserMessage, std::nullopt, sessionID);
    if (composingContextID)
        m_metadata.mirrorGauntletFlagToThread(ContextKey::ofDraft(*composingContextID), sessionID);
    if (run.provider == AIProvider::KimiModal)
        m_metadata.setProviderOverride(sessionID, AIProvider::KimiModal);
    linkProviderHandoffSuccessor(run.runID, sessionID);
    if (composingContextID)
        m_conversation.setComposingSession(*composingContextID, sessionID);
}

void StreamEventHandler::recordEdit(
    Run &run, AgentRunRecord &record, const ClaudeCLIService::StreamFileEdit &edit, bool logLine)
{
    const QList<GitDiffLine> created = m_edits.recordFileEditDiff(
        run, record, edit.path, edit.additions, edit.deletions, edit.createdContent, logLine);
    if (!created.isEmpty())
        Q_EMIT createdFileDiffRecorded(record.runID, edit.path.trimmed(), created);
}

void StreamEventHandler::linkProviderHandoffSuccessor(const QUuid &runID, const QString &threadID)
{
    const std::optional<RunHandoff> handoff = m_activity.handoff(runID);
    if (!handoff)
        return;
    const QString successor = threadID.trimmed();
    if (successor.isEmpty() || successor == handoff->predecessorThreadID)
        return;
    m_activity.noteHandoffSuccessor(runID, successor);
    m_metadata.carryGauntletFlagBetweenThreads(handoff->predecessorThreadID, successor);
    m_metadata.linkHandoffSuccessor(successor, handoff->predecessorThreadID, handoff->title);
}
