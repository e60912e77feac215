#include "viewmodel/steer_controller.h"

#include "model/ai_provider.h"
#include "model/message_text.h"
#include "platform/clock.h"
#include "viewmodel/run_cleanup_controller.h"
#include "viewmodel/run_finish_controller.h"
#include "viewmodel/run_view_queries.h"
#include "viewmodel/send_controller.h"
#include "viewmodel/services.h"
#include "viewmodel/settings_controller.h"
#include "viewmodel/thread_metadata_controller.h"
#include "viewmodel/window_operations.h"
#include "viewmodel/window_state.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    return MessageText::nonBlankTrimmed(text);
}

// The message goes just before the run's card, or last when the list has no card of the run.
void insertBeforeRunCard(QList<ChatMessage> &messages, const ChatMessage &message, const QUuid &runID)
{
    const QString runText = runID.toString(QUuid::WithoutBraces).toUpper();
    for (qsizetype index = 0; index < messages.size(); ++index) {
        const AgentRunRecord *record = messages.at(index).agentRun();
        if (record && record->runID.compare(runText, Qt::CaseInsensitive) == 0) {
            messages.insert(index, message);
            return;
        }
    }
    messages.append(message);
}

} // namespace

SteerController::SteerController(WindowState &state, const Services &services, WindowOperations &operations,
    SettingsController &settings, ThreadMetadataController &metadata, SendController &send,
    RunCleanupController &cleanup, const RunFinishController &finish, const RunViewQueries &queries, QObject *window)
    : m_state(state)
    , m_services(services)
    , m_operations(operations)
    , m_settings(settings)
    , m_metadata(metadata)
    , m_send(send)
    , m_cleanup(cleanup)
    , m_finish(finish)
    , m_queries(queries)
    , m_window(window)
{ }

ChatExecutionMode SteerController::currentExecutionMode() const
{
    const std::optional<QString> key
        = m_operations.currentComposerContextKey ? m_operations.currentComposerContextKey() : std::nullopt;
    return key && m_state.metadata.gauntletEnabledContextKeys.get().contains(*key) ? ChatExecutionMode::Gauntlet
                                                                                   : ChatExecutionMode::Standard;
}

std::optional<QUuid> SteerController::currentRunID() const
{
    if (const auto &selected = m_state.conversation.selectedThreadID.get())
        return m_send.runIDForThread(*selected);
    return m_send.pendingRunIDForActiveComposingContext();
}

std::optional<QString> SteerController::sessionIDForRun(const QUuid &runID) const
{
    const auto run = m_state.runs.runs.constFind(runID);
    if (run == m_state.runs.runs.cend())
        return std::nullopt;
    if (run->pendingRunSessionID)
        return run->pendingRunSessionID;
    return run->activeAgentRun ? run->activeAgentRun->sessionID : std::nullopt;
}

bool SteerController::hasRunInProgress(const std::optional<QString> &sessionID) const
{
    const std::optional<QString> session = nonBlank(sessionID ? sessionID : m_send.currentSessionID());
    std::optional<ClaudeThreadSummary> thread;
    if (session) {
        for (const Run &run : m_state.runs.runs) {
            if (run.pendingRunSessionID && run.pendingRunSessionID->trimmed() == *session)
                return true;
        }
        thread = m_send.threadSummaryForSession(*session);
    } else {
        thread = m_send.selectedThreadSummary();
    }
    // Runs of other windows count too once the window registry exists.
    if (thread)
        return m_send.runIDForThread(thread->id).has_value();
    const auto &context = m_state.conversation.activeComposingContextID.get();
    return context && m_state.runs.pendingRunByComposingContext.contains(*context);
}

SteerController::Delivery SteerController::deliverQueuedFollowUp(const QueuedFollowUp &followUp)
{
    if (followUp.prompt.trimmed().isEmpty())
        return Delivery::Dropped;
    if (followUp.target && m_finish.currentPermissionTarget() != followUp.target) {
        m_state.session.statusText.set(u"Follow-up cancelled because the conversation changed."_s);
        return Delivery::Cancelled;
    }
    if (followUp.modelID && *followUp.modelID != m_state.preferences.selectedModelID.get()) {
        m_state.session.statusText.set(u"Follow-up cancelled because the model changed."_s);
        return Delivery::Cancelled;
    }
    if (hasRunInProgress(followUp.sessionID)) {
        QPointer<QObject> window(m_window);
        m_services.clock->singleShot(followUpRetryInterval, m_window, [this, window, followUp] {
            if (window)
                deliverQueuedFollowUp(followUp);
        });
        return Delivery::Queued;
    }
    SendMessageRequest request;
    request.prompt = followUp.prompt;
    request.permissionOverride = followUp.permissionOverride;
    request.clearComposer = false;
    request.includeUserMessage = followUp.includeUserMessage;
    request.resumeSessionID = followUp.sessionID;
    request.projectPathOverride = followUp.projectPath;
    request.executionMode = followUp.executionMode;
    m_send.sendMessage(request);
    return Delivery::Sent;
}

void SteerController::steerFromComposer()
{
    if (!m_operations.composerSubmission)
        return;
    const ComposerSubmission submission = m_operations.composerSubmission();
    const QString text = QString(submission.text).remove(QChar(0xFFFC)).trimmed();
    if (text.isEmpty() && submission.attachments.isEmpty())
        return;
    WindowOperations::call(m_operations.setComposerTextProgrammatically, QString());
    WindowOperations::call(m_operations.playSoundCue, u"messageSend"_s, 0.72);
    steerRun(text);
}

void SteerController::steerRun(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return;
    // A run of another window is cancelled there and followed up from here once window peers
    // exist; until then every run of the conversation belongs to this window.

    const std::optional<QUuid> runID = currentRunID();
    const auto run = runID ? m_state.runs.runs.constFind(*runID) : m_state.runs.runs.cend();
    const bool hasRun = run != m_state.runs.runs.cend();
    const auto &selected = m_state.conversation.selectedThread.get();
    std::optional<QString> session = runID ? sessionIDForRun(*runID) : std::nullopt;
    if (!session)
        session = selected ? std::optional(selected->sessionID) : m_send.currentSessionID();
    std::optional<QString> projectPath = hasRun ? run->projectPath : std::nullopt;
    if (!projectPath && selected)
        projectPath = selected->projectPath;
    if (!projectPath)
        projectPath = m_state.sidebar.activeFolderProjectPath.get();
    std::optional<AIProvider> provider = hasRun ? run->provider : std::nullopt;
    if (!provider)
        provider = m_queries.currentThreadProvider();
    if (!provider)
        provider = providerForModelID(m_settings.selectedModelOption().id);
    const ChatExecutionMode mode = currentExecutionMode();

    if (hasRun && run->provider && usesCodexCLI(*run->provider)) {
        if (run->executionMode == mode)
            return deliverCodexSteer(text, *runID, session, projectPath, mode);
        // Gauntlet was switched on or off while the run works: the run is replaced.
        m_cleanup.cancelRun(*runID, true);
        const Delivery delivery = deliverQueuedFollowUp({ text, std::nullopt, session, projectPath, true, mode });
        if (delivery == Delivery::Queued || delivery == Delivery::Sent) {
            m_state.session.statusText.set(u"Continuing Codex in "_s
                + (mode == ChatExecutionMode::Gauntlet ? u"Gauntlet"_s : u"standard"_s) + u" mode\u2026"_s);
        }
        return;
    }

    const std::optional<PendingPermissionTarget> target = m_finish.currentPermissionTarget();
    if (hasRun)
        m_cleanup.cancelRun(*runID, true);
    const Delivery delivery = deliverQueuedFollowUp({ text, std::nullopt, session, projectPath, true, mode, target });
    if (delivery == Delivery::Queued || delivery == Delivery::Sent)
        m_state.session.statusText.set(u"Steering "_s + providerDisplayName(*provider) + u"\u2026"_s);
}

void SteerController::deliverCodexSteer(const QString &text, const QUuid &runID,
    const std::optional<QString> &sessionID, const std::optional<QString> &projectPath, ChatExecutionMode mode)
{
    std::optional<PendingPermissionTarget> target = m_finish.permissionTargetForRun(runID);
    if (!target)
        target = m_finish.currentPermissionTarget();
    if (!target) {
        m_state.session.statusText.set(u"Steer cancelled because the conversation is no longer available."_s);
        return;
    }
    const QString modelID = m_state.preferences.selectedModelID.get();
    const QString steerID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const bool taken = m_operations.steerCodexRun && m_operations.steerCodexRun(runID, text, steerID);
    const bool isCurrentRun = currentRunID() == runID;
    if (!taken) {
        if (isCurrentRun)
            m_cleanup.cancelRun(runID, true);
        const Delivery delivery
            = deliverQueuedFollowUp({ text, std::nullopt, sessionID, projectPath, true, mode, target, modelID });
        if (delivery == Delivery::Queued || delivery == Delivery::Sent)
            m_state.session.statusText.set(u"Continuing Codex\u2026"_s);
        return;
    }

    RunTableState &runs = m_state.runs;
    const auto run = runs.runs.find(runID);
    ChatMessage message;
    message.id = steerID;
    message.role = ChatMessage::Role::User;
    message.text = text;
    message.timestamp = m_services.clock->now();
    message.modelLabel = run != runs.runs.end() && run->activeAgentRun ? run->activeAgentRun->modelLabel : std::nullopt;
    message.executionMode = mode;
    if (run != runs.runs.end())
        run->optimisticSteerMessages.append(message);
    if (isCurrentRun) {
        QList<ChatMessage> messages = m_state.conversation.messages.get();
        insertBeforeRunCard(messages, message, runID);
        m_state.conversation.messages.set(messages);
    }
    if (const auto context = runs.composingContextByPendingRun.constFind(runID);
        context != runs.composingContextByPendingRun.cend()) {
        QList<ChatMessage> &composing = m_state.conversation.composingMessagesByContext[*context];
        insertBeforeRunCard(composing, message, runID);
    }
    if (runs.runThreadMap.contains(runID)) {
        m_metadata.recordMessagePresentationFallbacks(message, std::nullopt, runs.runThreadMap.value(runID));
    } else if (const std::optional<QString> session = nonBlank(sessionIDForRun(runID))) {
        m_metadata.recordMessagePresentationFallbacks(message, std::nullopt, *session);
    }
    m_state.session.statusText.set(u"Steering Codex\u2026"_s);
}
