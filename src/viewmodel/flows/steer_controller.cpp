#include "viewmodel/flows/steer_controller.h"

#include "model/ai_provider.h"
#include "model/plain_text.h"
#include "model/uuid_text.h"
#include "platform/clock.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/flows/run_cleanup_controller.h"
#include "viewmodel/flows/run_view_queries.h"
#include "viewmodel/lookups/conversation_context.h"
#include "viewmodel/lookups/peer_run_control.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/peers/window_peers.h"
#include "viewmodel/requests/follow_up_controller.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/run_task.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"

using namespace Qt::StringLiterals;

namespace {

bool queuedOrSent(FollowUpController::Delivery delivery)
{
    return delivery == FollowUpController::Delivery::Queued || delivery == FollowUpController::Delivery::Sent;
}

} // namespace

SteerController::SteerController(const RunFlow &flow, const Context &use)
    : m_use{ flow, use }
{ }

ChatExecutionMode SteerController::currentExecutionMode() const
{
    const std::optional<QString> key = m_use.conversation.currentComposerContextKey();
    return key && m_use.metadata.state().gauntletEnabledContextKeys.get().contains(*key) ? ChatExecutionMode::Gauntlet
                                                                                         : ChatExecutionMode::Standard;
}

std::optional<QUuid> SteerController::currentRunID() const
{
    return m_use.context.currentRunID();
}

bool SteerController::steerPeerRun(const QString &text, ChatExecutionMode mode)
{
    const auto &selected = m_use.conversation.state().selectedThread.get();
    const auto &selectedID = m_use.conversation.state().selectedThreadID.get();
    if (!selected || !selectedID)
        return false;
    PeerRunControl *owner = m_use.peers.peerViewModelRunningThread(*selectedID);
    const std::optional<QUuid> run = owner ? owner->runIDForThread(selected->id) : std::nullopt;
    if (!run)
        return false;
    owner->interruptRunForNextMessage(*run);
    m_use.followUps.deliverQueuedFollowUp({ .prompt = text,
        .sessionID = selected->sessionID,
        .projectPath = selected->projectPath,
        .includeUserMessage = true,
        .executionMode = mode,
        .target = PendingPermissionTarget{ PendingPermissionTarget::Thread{ selected->id } },
        .modelID = m_use.settings.state().selectedModelID.get() });
    return true;
}

void SteerController::steerRun(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return;
    const ChatExecutionMode mode = currentExecutionMode();
    if (steerPeerRun(text, mode))
        return;

    const std::optional<QUuid> runID = currentRunID();
    const Run *run = runID ? m_use.runs.run(*runID) : nullptr;
    const bool hasRun = run != nullptr;
    const auto &selected = m_use.conversation.state().selectedThread.get();
    std::optional<QString> session = runID ? m_use.context.sessionIDForRun(*runID) : std::nullopt;
    if (!session)
        session = selected ? std::optional(selected->sessionID) : m_use.context.currentSessionID();
    std::optional<QString> projectPath = hasRun ? run->projectPath : std::nullopt;
    if (!projectPath && selected)
        projectPath = selected->projectPath;
    if (!projectPath)
        projectPath = m_use.conversation.state().activeFolderProjectPath.get();
    std::optional<AIProvider> provider = hasRun ? run->provider : std::nullopt;
    if (!provider)
        provider = m_use.queries.currentThreadProvider();
    if (!provider)
        provider = providerForModelID(m_use.settings.selectedModelOption().id);

    if (hasRun && run->provider && usesCodexCLI(*run->provider)) {
        if (run->executionMode == mode)
            return deliverCodexSteer(text, *runID, session, projectPath, mode);
        // Gauntlet was switched on or off while the run works: the run is replaced.
        m_use.cleanup.cancelRun(*runID, true, RunCleanupController::CancelNote::NextMessage);
        if (queuedOrSent(m_use.followUps.deliverQueuedFollowUp({ .prompt = text,
                .sessionID = session,
                .projectPath = projectPath,
                .includeUserMessage = true,
                .executionMode = mode }))) {
            m_use.session.showStatus(u"Continuing Codex in "_s
                + (mode == ChatExecutionMode::Gauntlet ? u"Gauntlet"_s : u"standard"_s) + u" mode\u2026"_s);
        }
        return;
    }

    std::optional<PendingPermissionTarget> target = m_use.context.currentPermissionTarget();
    // A run whose agent has just exited is not cut short: the message waits for its end and starts
    // the next turn of the session, even if the new chat becomes a thread on the way.
    if (hasRun && !m_use.cleanup.cancelRun(*runID, true, RunCleanupController::CancelNote::NextMessage))
        target.reset();
    if (queuedOrSent(m_use.followUps.deliverQueuedFollowUp({ .prompt = text,
            .sessionID = session,
            .projectPath = projectPath,
            .includeUserMessage = true,
            .executionMode = mode,
            .target = target }))) {
        m_use.session.showStatus(u"Steering "_s + providerDisplayName(*provider) + u"\u2026"_s);
    }
}

void SteerController::deliverCodexSteer(const QString &text, const QUuid &runID,
    const std::optional<QString> &sessionID, const std::optional<QString> &projectPath, ChatExecutionMode mode)
{
    std::optional<PendingPermissionTarget> target = m_use.context.permissionTargetForRun(runID);
    if (!target)
        target = m_use.context.currentPermissionTarget();
    if (!target) {
        m_use.session.showStatus(u"Steer cancelled because the conversation is no longer available."_s);
        return;
    }
    const QString modelID = m_use.settings.state().selectedModelID.get();
    const QString steerID = UuidText::random();
    const bool taken = m_use.services.codexRoute && m_use.services.codexRoute->steer(runID, text, steerID);
    const bool isCurrentRun = currentRunID() == runID;
    if (!taken) {
        if (isCurrentRun)
            m_use.cleanup.cancelRun(runID, true, RunCleanupController::CancelNote::NextMessage);
        if (queuedOrSent(m_use.followUps.deliverQueuedFollowUp({ .prompt = text,
                .sessionID = sessionID,
                .projectPath = projectPath,
                .includeUserMessage = true,
                .executionMode = mode,
                .target = target,
                .modelID = modelID }))) {
            m_use.session.showStatus(u"Continuing Codex\u2026"_s);
        }
        return;
    }

    const Run *run = m_use.runs.run(runID);
    ChatMessage message;
    message.id = steerID;
    message.role = ChatMessage::Role::User;
    message.text = text;
    message.timestamp = m_use.services.clock->now();
    message.modelLabel = run && run->activeAgentRun ? run->activeAgentRun->modelLabel : std::nullopt;
    message.executionMode = mode;
    m_use.runs.appendOptimisticSteerMessage(runID, message);
    if (isCurrentRun) {
        m_use.messages.insertBeforeRunCard(message, UuidText::text(runID));
    }
    if (const std::optional<QUuid> context = m_use.activity.composingContextOfRun(runID))
        m_use.conversation.insertIntoComposingContextBeforeRunCard(*context, message, UuidText::text(runID));
    if (const std::optional<QString> thread = m_use.activity.threadOfRun(runID)) {
        m_use.metadata.recordMessagePresentationFallbacks(message, std::nullopt, *thread);
    } else if (const std::optional<QString> session
        = PlainText::nonBlankTrimmed(m_use.context.sessionIDForRun(runID))) {
        m_use.metadata.recordMessagePresentationFallbacks(message, std::nullopt, *session);
    }
    m_use.session.showStatus(u"Steering Codex\u2026"_s);
}
