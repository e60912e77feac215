#include "viewmodel/runs/run_render_controller.h"

#include "platform/clock.h"
#include "runs/run_message_placement.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/runs/run_table_state.h"
#include "viewmodel/services/services.h"
#include "viewmodel/services/stream_event_buffer.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds renderInterval = 100ms;
constexpr std::chrono::milliseconds heartbeatPeriod = 1200ms;
constexpr qint64 idleThresholdMsecs = 1800;

bool isRunning(const Run &run)
{
    return run.activeAgentRun && run.activeAgentRun->status == AgentRunStatus::Running;
}

// The run's card message as it shows the record.
ChatMessage cardMessage(const ChatMessage &found, const AgentRunRecord &record, const QDateTime &now)
{
    ChatMessage card;
    card.id = found.id;
    card.role = ChatMessage::Role::Assistant;
    card.text = record.finalSummary;
    card.timestamp = found.timestamp ? found.timestamp : std::optional(now);
    card.displayKind = ChatMessage::AgentRun{ record };
    card.sourceAssistantMessageID = record.assistantMessageID;
    card.executionMode = ChatExecutionMode::Standard;
    card.isInterimNarration = false;
    return card;
}

} // namespace

RunRenderController::RunRenderController(RunTableState &state, Conversation &conversation, const RunActivity &activity,
    Messages &messages, const Services &services, QObject *window)
    : m_state(state)
    , m_conversation(conversation)
    , m_activity(activity)
    , m_messages(messages)
    , m_services(services)
    , m_window(window)
{ }

void RunRenderController::renderAgentRun(const QUuid &runID, const std::optional<QUuid> &composingContextID, bool force)
{
    const auto run = m_state.runs.find(runID);
    if (run == m_state.runs.end())
        return;
    const std::chrono::milliseconds now = m_services.clock->monotonicNow();
    const std::optional<std::chrono::milliseconds> last = run->lastRenderAt;
    if (force || !last || now - *last >= renderInterval) {
        run->pendingRenderTask.cancel();
        run->pendingRenderTask = {};
        renderNow(runID, composingContextID);
        return;
    }
    if (run->pendingRenderTask)
        return; // the delayed render will show the newest record
    TaskHandle task = TaskHandle::start();
    task.waitOn(m_services.clock->singleShot(
        renderInterval - (now - *last), m_window, [this, runID, composingContextID, task]() mutable {
            const auto current = m_state.runs.find(runID);
            if (task.isCancelled() || current == m_state.runs.end() || !(current->pendingRenderTask == task))
                return;
            current->pendingRenderTask = {};
            task.finish();
            renderNow(runID, m_activity.composingContextOfRun(runID));
        }));
    run->pendingRenderTask = task;
}

void RunRenderController::renderNow(const QUuid &runID, const std::optional<QUuid> &composingContextID)
{
    const auto run = m_state.runs.find(runID);
    if (run == m_state.runs.end() || !run->activeAgentRun)
        return;
    run->lastRenderAt = m_services.clock->monotonicNow();
    applyAgentRunRecord(
        *run->activeAgentRun, composingContextID, run->activeAgentRun->status == AgentRunStatus::Running);
}

void RunRenderController::applyAgentRunRecord(
    const AgentRunRecord &record, const std::optional<QUuid> &composingContextID, bool live)
{
    // Searched from the newest message: a live card is at the end, or near it.
    const qsizetype row = m_messages.indexOf(record.messageID);

    if (!record.showsInlineChatDisplay) {
        if (row >= 0)
            m_messages.removeAt(row);
        if (composingContextID)
            m_conversation.removeFromComposingContext(*composingContextID, record.messageID);
        return;
    }
    if (row < 0)
        return; // the run's conversation is not on screen

    const ChatMessage &shown = m_messages.list().at(row);
    const ChatMessage card = cardMessage(shown, record, m_services.clock->now());
    if (card == shown)
        return;
    m_messages.replaceRunCard(card, live && record.status == AgentRunStatus::Running);
    if (composingContextID)
        m_conversation.replaceComposingCard(*composingContextID, card, row);
}

void RunRenderController::mergeRunMessagesIntoCaches(
    const AgentRunRecord &record, const QUuid &runID, const std::optional<QUuid> &composingContextID)
{
    const auto run = m_state.runs.constFind(runID);
    const bool known = run != m_state.runs.cend();
    const QString messageID = known && run->agentRunMessageID ? *run->agentRunMessageID : record.messageID;
    const auto withRun = [&](QList<ChatMessage> messages) {
        if (known && run->optimisticUserMessage) {
            const QString &userID = run->optimisticUserMessage->id;
            if (std::none_of(messages.cbegin(), messages.cend(),
                    [&userID](const ChatMessage &message) { return message.id == userID; }))
                messages.append(*run->optimisticUserMessage);
        }
        return RunMessagePlacement::insertAgentRunMessage(record, messageID, std::move(messages));
    };

    const QString threadID = m_activity.threadOfRun(runID).value_or(QString());
    if (!threadID.isEmpty() && m_conversation.state().selectedThreadID.get() != threadID) {
        m_conversation.updateCachedThreadMessages(
            threadID, withRun(m_conversation.cache().cachedMessagesByThreadID.value(threadID)), false);
    }
    if (!composingContextID)
        return;
    const ConversationState &conversation = m_conversation.state();
    if (conversation.isComposingNewThread.get() && conversation.activeComposingContextID.get() == composingContextID)
        return; // that list is the one on screen
    m_conversation.setComposingMessages(
        *composingContextID, withRun(m_conversation.messagesOfComposingContext(*composingContextID)));
}

void RunRenderController::startAgentRunHeartbeatIfNeeded()
{
    const bool anyRunning = std::any_of(m_state.runs.cbegin(), m_state.runs.cend(), isRunning);
    TaskHandle &heartbeat = m_state.agentRunHeartbeatTask;
    if (!anyRunning) {
        heartbeat.cancel();
        heartbeat = {};
        return;
    }
    if (heartbeat)
        return;
    heartbeat = TaskHandle::start();
    heartbeat.waitOn(m_services.clock->repeating(heartbeatPeriod, m_window, [this] { agentRunHeartbeatTick(); }));
}

void RunRenderController::agentRunHeartbeatTick()
{
    const QDateTime now = m_services.clock->now();
    for (auto run = m_state.runs.begin(); run != m_state.runs.end(); ++run) {
        if (!isRunning(*run))
            continue;
        AgentRunRecord &record = *run->activeAgentRun;
        const QDateTime last = run->lastEventAt.value_or(record.startedAt);
        if (Clock::elapsed(last, now) < std::chrono::milliseconds(idleThresholdMsecs)
            || record.currentActivity == AgentActivityLabel::Thinking)
            continue;
        setCurrentActivity(AgentActivityLabel::Thinking, record);
        applyAgentRunRecord(record, m_activity.composingContextOfRun(run.key()), true);
    }
}

void RunRenderController::clearAgentRunStreamingState(const QUuid &runID)
{
    const auto run = m_state.runs.find(runID);
    if (run == m_state.runs.end())
        return;
    if (const std::shared_ptr<StreamEventBuffer> buffer = std::exchange(run->eventBuffer, nullptr))
        buffer->close();
    run->pendingPersistenceTask.cancel();
    run->pendingPersistenceTask = {};
    run->activeAgentRun.reset();
    run->agentRunMessageID.reset();
    run->pendingRunSessionID.reset();
    run->pendingAssistantMessageID.reset();
    run->pendingAssistantTextBuffer.reset();
    run->pendingAssistantNarrative = {};
    run->pendingAssistantNarrativeLogEntryID.reset();
    run->pendingReasoningText.reset();
    run->pendingReasoningLogEntryID.reset();
    run->liveReasoningCompaction.reset();
    run->finalSummaryIndex = {};
    run->stagedNarrativeLines.reset();
    run->lastEventAt.reset();
    run->lastRenderAt.reset();
    run->pendingRenderTask.cancel();
    run->pendingRenderTask = {};
    run->permissionBridgeMode.reset();
    startAgentRunHeartbeatIfNeeded();
}

void RunRenderController::closeStreamingEventBuffers()
{
    for (Run &run : m_state.runs) {
        if (run.eventBuffer)
            run.eventBuffer->close();
    }
}
