#include "viewmodel/runs/runs.h"

#include "json/claude/claude_tool_activity.h"
#include "model/run_log.h"
#include "model/uuid_text.h"
#include "platform/clock.h"
#include "runs/run_message_placement.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/runs/run_edit_tracker.h"
#include "viewmodel/runs/run_persistence_controller.h"
#include "viewmodel/runs/run_render_controller.h"
#include "viewmodel/runs/stream_event_handler.h"
#include "viewmodel/services/services.h"

Runs::Runs(const Services &services, Conversation &conversation, RunActivity &activity, Messages &messages,
    ThreadMetadata &metadata, QObject *window)
    : m_services(services)
    , m_activity(activity)
    , m_window(window)
    , m_render(std::make_unique<RunRenderController>(m_state, conversation, activity, messages, services, window))
    , m_persistence(std::make_unique<RunPersistenceController>(m_state, services, window))
    , m_edits(std::make_unique<RunEditTracker>(m_state, conversation))
    , m_stream(std::make_unique<StreamEventHandler>(
          m_state, conversation, activity, services, metadata, *m_edits, *m_persistence, *m_render))
{
    connect(m_stream.get(), &StreamEventHandler::approvalRequested, this, &Runs::approvalRequested);
    connect(m_stream.get(), &StreamEventHandler::planQuestionsAsked, this, &Runs::planQuestionsAsked);
    connect(m_stream.get(), &StreamEventHandler::planExitRequested, this, &Runs::planExitRequested);
    connect(m_stream.get(), &StreamEventHandler::filesEdited, this, &Runs::filesEdited);
    connect(m_stream.get(), &StreamEventHandler::createdFileDiffRecorded, this, &Runs::createdFileDiffRecorded);
}

Runs::~Runs() = default;

const Run *Runs::run(const QUuid &runID) const
{
    const auto found = m_state.runs.constFind(runID);
    return found == m_state.runs.cend() ? nullptr : &*found;
}

void Runs::publishGenerating()
{
    m_activity.setGenerating(hasActiveRuns(m_state.runs));
}

void Runs::registerRun(Run run)
{
    const QUuid runID = run.runID;
    m_state.runs.insert(runID, std::move(run));
    publishGenerating();
}

void Runs::setOptimisticUserMessage(const QUuid &runID, const ChatMessage &message)
{
    if (const auto run = m_state.runs.find(runID); run != m_state.runs.end())
        run->optimisticUserMessage = message;
}

std::shared_ptr<StreamEventBuffer> Runs::beginRecord(const QUuid &runID, const AgentRunRecord &record,
    const std::optional<QString> &sessionID, const std::optional<QString> &bridgeSessionID)
{
    const auto run = m_state.runs.find(runID);
    if (run == m_state.runs.end())
        return nullptr;
    Run &entry = *run;
    entry.activeAgentRun = record;
    entry.todoItems = QList<AgentTodoItem>();
    entry.agentRunMessageID = record.messageID;
    m_persistence->scheduleAgentRunPersistence(runID, sessionID.has_value());
    if (bridgeSessionID)
        entry.permissionBridgeSessionID = bridgeSessionID;
    if (sessionID)
        entry.pendingRunSessionID = sessionID;
    entry.lastEventAt = record.startedAt;
    m_render->startAgentRunHeartbeatIfNeeded();
    entry.eventBuffer = makeEventBuffer(runID);
    publishGenerating();
    return entry.eventBuffer;
}

std::shared_ptr<StreamEventBuffer> Runs::makeEventBuffer(const QUuid &runID)
{
    return StreamEventBuffer::create(runID, m_window, *m_services.clock,
        [this](const QUuid &id, const QList<StreamEventBuffer::Entry> &batch) { handleStreamedBatch(id, batch); });
}

void Runs::startTask(const QUuid &runID, std::shared_ptr<AgentRunRoute> route, RunTaskInputs inputs,
    StreamBridge bridge, std::function<void(const RunOutcome &outcome)> finish)
{
    const auto run = m_state.runs.find(runID);
    if (run == m_state.runs.end())
        return;
    run->sendTask = TaskHandle::start();
    RunTask::start(std::move(route), std::move(inputs), std::move(bridge), run->sendTask, std::move(finish));
    publishGenerating();
}

void Runs::handleStreamedBatch(const QUuid &runID, const QList<StreamEventBuffer::Entry> &batch)
{
    m_stream->handleBatch(runID, batch);
}

void Runs::handleStreamingEvent(
    const QUuid &runID, const ClaudeCLIService::StreamingEvent &event, const std::optional<QUuid> &composingContextID)
{
    m_stream->handleStreamingEvent(runID, event, composingContextID);
}

void Runs::commandAllowed(const QString &bridgeSessionID, const QString &command)
{
    using ClaudeRecords::CommandProgress;
    const QString asked = command.trimmed();
    const QString waiting = ClaudeRecords::commandProgressLine(CommandProgress::AwaitingApproval, asked);
    for (const Run &run : std::as_const(m_state.runs)) {
        if (run.permissionBridgeSessionID != bridgeSessionID || !run.activeAgentRun)
            continue;
        for (const AgentRunLogEntry &entry : run.activeAgentRun->logEntries) {
            if (entry.id.startsWith(RunLog::toolUseEntryPrefix) && entry.text == waiting
                && entry.detailText.value_or(QString()).trimmed() == asked) {
                runAllowedCommand(run.runID, entry.id.sliced(RunLog::toolUseEntryPrefix.size()), asked);
                return;
            }
        }
    }
}

void Runs::commandAllowed(const QUuid &runID, const QString &toolUseID)
{
    const auto run = m_state.runs.constFind(runID);
    if (run == m_state.runs.cend() || !run->activeAgentRun)
        return;
    const QString entryID = RunLog::toolUseEntryPrefix + toolUseID;
    for (const AgentRunLogEntry &entry : run->activeAgentRun->logEntries) {
        if (entry.id == entryID && entry.detailText
            && entry.text
                == ClaudeRecords::commandProgressLine(
                    ClaudeRecords::CommandProgress::AwaitingApproval, *entry.detailText)) {
            runAllowedCommand(runID, toolUseID, *entry.detailText);
            return;
        }
    }
}

void Runs::runAllowedCommand(const QUuid &runID, const QString &toolUseID, const QString &command)
{
    m_state.runs[runID].allowedCommandToolUseIDs.insert(toolUseID);
    // Through the run's own events: the step's line is settled, saved and drawn as the stream's
    // lines are, and the command's result replaces it when it comes.
    const ClaudeCLIService::StreamingEvent running{ ClaudeCLIService::StreamingEvent::JsonEvent{
        .kind = ClaudeCLIService::MilestoneKind::Tool,
        .summary = ClaudeRecords::commandProgressLine(ClaudeRecords::CommandProgress::Running, command),
        .toolUseID = toolUseID,
        .command = command } };
    handleStreamingEvent(runID, running, m_activity.composingContextOfRun(runID));
}

void Runs::appendOptimisticSteerMessage(const QUuid &runID, const ChatMessage &message)
{
    if (const auto run = m_state.runs.find(runID); run != m_state.runs.end())
        run->optimisticSteerMessages.append(message);
}

QList<std::pair<ChatMessage, ChatMessage>> Runs::confirmOptimisticSteerMessages(
    const QUuid &runID, const QList<ChatMessage> &reread)
{
    const auto run = m_state.runs.find(runID);
    if (run == m_state.runs.end() || run->optimisticSteerMessages.isEmpty())
        return {};
    RunMessagePlacement::SteerPlacement placement = RunMessagePlacement::placeOptimisticSteerMessages(
        reread, run->optimisticSteerMessages, UuidText::text(runID));
    run->optimisticSteerMessages = std::move(placement.remaining);
    return placement.confirmed;
}

void Runs::dropOptimisticUserMessage(const QUuid &runID)
{
    if (const auto run = m_state.runs.find(runID); run != m_state.runs.end())
        run->optimisticUserMessage.reset();
}

void Runs::saveRecordNow(const QUuid &runID)
{
    m_persistence->scheduleAgentRunPersistence(runID, true);
}

void Runs::startHeartbeatIfNeeded()
{
    m_render->startAgentRunHeartbeatIfNeeded();
}

void Runs::replaceRecord(const QUuid &runID, const AgentRunRecord &record)
{
    const auto run = m_state.runs.find(runID);
    if (run == m_state.runs.end())
        return;
    run->activeAgentRun = record;
    publishGenerating();
}

void Runs::showRecord(const AgentRunRecord &record, const std::optional<QUuid> &composingContextID, bool live)
{
    m_render->applyAgentRunRecord(record, composingContextID, live);
}

void Runs::settlePendingEdits(const QUuid &runID, AgentRunRecord &record)
{
    const auto run = m_state.runs.find(runID);
    if (run == m_state.runs.end())
        return;
    m_edits->recordFileEdit(*run, record);
    run->pendingEditingPaths.clear();
    run->directEditCountedPaths.clear();
}

void Runs::adoptFinalRecord(
    const QUuid &runID, const AgentRunRecord &record, const std::optional<QUuid> &composingContextID)
{
    const auto run = m_state.runs.find(runID);
    if (run == m_state.runs.end())
        return;
    run->activeAgentRun = record;
    run->pendingPersistenceTask.cancel();
    run->pendingPersistenceTask = {};
    run->pendingRenderTask.cancel();
    run->pendingRenderTask = {};
    run->lastRenderAt = m_services.clock->monotonicNow();

    m_render->applyAgentRunRecord(record, composingContextID, false);
    m_render->mergeRunMessagesIntoCaches(record, runID, composingContextID);
    m_render->startAgentRunHeartbeatIfNeeded();
    publishGenerating();
}

void Runs::keepDiffRef(const QUuid &runID, const QString &ref, bool final)
{
    RunFileTracking &kept = m_state.fileTrackingByRunID[runID];
    (final ? kept.diffFinalRef : kept.diffBaselineRef) = ref;
}

void Runs::dropDiffRefs(const QUuid &runID)
{
    const auto kept = m_state.fileTrackingByRunID.find(runID);
    if (kept == m_state.fileTrackingByRunID.end())
        return;
    kept->diffBaselineRef.reset();
    kept->diffFinalRef.reset();
    if (kept->observedFilePaths.isEmpty() && kept->preEditFileSnapshots.isEmpty())
        m_state.fileTrackingByRunID.erase(kept);
}

bool Runs::endTask(const QUuid &runID)
{
    const auto run = m_state.runs.find(runID);
    if (run == m_state.runs.end() || !run->sendTask)
        return false;
    run->sendTask = {};
    publishGenerating();
    return true;
}

void Runs::cancelTask(const QUuid &runID)
{
    if (const auto run = m_state.runs.find(runID); run != m_state.runs.end()) {
        run->sendTask.cancel();
        run->sendTask = {};
    }
    publishGenerating();
}

std::optional<QString> Runs::takePermissionBridgeSession(const QUuid &runID)
{
    const auto run = m_state.runs.find(runID);
    return run == m_state.runs.end() ? std::nullopt : std::exchange(run->permissionBridgeSessionID, std::nullopt);
}

void Runs::clearStreamingState(const QUuid &runID)
{
    m_render->clearAgentRunStreamingState(runID);
    publishGenerating();
}

void Runs::removeRun(const QUuid &runID)
{
    m_render->clearAgentRunStreamingState(runID);
    m_state.runs.remove(runID);
    publishGenerating();
}

QStringList Runs::clear()
{
    QStringList bridgeSessions;
    for (Run &run : m_state.runs) {
        if (run.eventBuffer)
            run.eventBuffer->close();
        run.pendingRenderTask.cancel();
        run.pendingPersistenceTask.cancel();
        if (run.permissionBridgeSessionID)
            bridgeSessions.append(*run.permissionBridgeSessionID);
    }
    m_state.runs.clear();
    m_state.fileTrackingByRunID.clear();
    m_render->startAgentRunHeartbeatIfNeeded();
    publishGenerating();
    return bridgeSessions;
}

void Runs::detachFromWindow()
{
    m_render->closeStreamingEventBuffers();
    for (Run &run : m_state.runs)
        run.pendingPersistenceTask.cancel();
}
