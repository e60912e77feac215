#include "viewmodel/lookups/conversation_context.h"

#include "model/plain_text.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/lookups/message_views.h"
#include "viewmodel/lookups/peer_run_control.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/threads/threads.h"

ConversationContext::ConversationContext(const Conversation &conversation, const Threads &threads,
    const RunActivity &activity, const Runs &runs, const MessageViews &views)
    : m_conversation(conversation)
    , m_threads(threads)
    , m_activity(activity)
    , m_runs(runs)
    , m_views(views)
{ }

std::optional<PendingPermissionTarget> ConversationContext::currentPermissionTarget() const
{
    const ConversationState &conversation = m_conversation.state();
    if (conversation.isComposingNewThread.get()) {
        if (const auto &context = conversation.activeComposingContextID.get())
            return PendingPermissionTarget{ PendingPermissionTarget::ComposingContext{ *context } };
        return std::nullopt;
    }
    if (const auto id = PlainText::nonBlankTrimmed(conversation.selectedThreadID.get()))
        return PendingPermissionTarget{ PendingPermissionTarget::Thread{ *id } };
    if (const auto &thread = conversation.selectedThread.get()) {
        if (const QString id = thread->id.trimmed(); !id.isEmpty())
            return PendingPermissionTarget{ PendingPermissionTarget::Thread{ id } };
    }
    return std::nullopt;
}

bool ConversationContext::isOnScreen(const PendingPermissionTarget &target) const
{
    const std::optional<PendingPermissionTarget> current = currentPermissionTarget();
    if (!current)
        return false;
    if (target == *current)
        return true;
    const auto became = [this](const PendingPermissionTarget &draft, const PendingPermissionTarget &thread) {
        const auto *context = std::get_if<PendingPermissionTarget::ComposingContext>(&draft.value);
        const auto *listed = std::get_if<PendingPermissionTarget::Thread>(&thread.value);
        if (!context || !listed)
            return false;
        const auto found = m_conversation.state().threadOfComposingContext.constFind(context->contextID);
        return found != m_conversation.state().threadOfComposingContext.cend() && *found == listed->threadID;
    };
    return became(*current, target) || became(target, *current);
}

std::optional<PendingPermissionTarget> ConversationContext::permissionTargetForRun(const QUuid &runID) const
{
    const RunPlace place = m_activity.state().placeOfRun.value(runID);
    if (place.threadID) {
        if (const QString id = place.threadID->trimmed(); !id.isEmpty())
            return PendingPermissionTarget{ PendingPermissionTarget::Thread{ id } };
    }
    if (place.composingContextID)
        return PendingPermissionTarget{ PendingPermissionTarget::ComposingContext{ *place.composingContextID } };
    return std::nullopt;
}

std::optional<PendingPermissionTarget> ConversationContext::permissionTargetForBridgeSession(
    const QString &bridgeSessionID) const
{
    for (const Run &run : m_runs.state().runs) {
        if (run.permissionBridgeSessionID == bridgeSessionID)
            return permissionTargetForRun(run.runID);
    }
    return std::nullopt;
}

std::optional<QString> ConversationContext::projectPathForPermissionTarget(const PendingPermissionTarget &target) const
{
    if (const auto *context = std::get_if<PendingPermissionTarget::ComposingContext>(&target.value)) {
        const auto pending
            = m_conversation.state().pendingSidebarThreadByComposingContext.constFind(context->contextID);
        if (pending != m_conversation.state().pendingSidebarThreadByComposingContext.cend())
            return pending->projectPath;
        return m_conversation.state().activeFolderProjectPath.get();
    }
    const QString &threadID = std::get<PendingPermissionTarget::Thread>(target.value).threadID;
    if (const auto &selected = m_conversation.state().selectedThread.get(); selected && selected->id == threadID)
        return selected->projectPath;
    for (const ClaudeThreadFolder &folder : m_threads.state().folders.get()) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.id == threadID)
                return thread.projectPath;
        }
    }
    return std::nullopt;
}

std::optional<QUuid> ConversationContext::runIDForThread(const QString &threadID) const
{
    return m_views.runIDForThread(threadID);
}

std::optional<QUuid> ConversationContext::pendingRunIDForActiveComposingContext() const
{
    const ConversationState &conversation = m_conversation.state();
    if (!conversation.isComposingNewThread.get() || !conversation.activeComposingContextID.get())
        return std::nullopt;
    const auto run
        = m_activity.state().pendingRunByComposingContext.constFind(*conversation.activeComposingContextID.get());
    if (run == m_activity.state().pendingRunByComposingContext.cend())
        return std::nullopt;
    return *run;
}

std::optional<QUuid> ConversationContext::currentRunID() const
{
    if (const auto &selected = m_conversation.state().selectedThreadID.get())
        return runIDForThread(*selected);
    return pendingRunIDForActiveComposingContext();
}

bool ConversationContext::hasActiveRunInCurrentContext() const
{
    if (currentRunID())
        return true;
    const auto &selected = m_conversation.state().selectedThreadID.get();
    return selected && m_activity.runsElsewhere(*selected);
}

std::optional<ConversationContext::PeerRun> ConversationContext::peerRunOfSelectedThread() const
{
    const auto &selected = m_conversation.state().selectedThreadID.get();
    if (!selected)
        return std::nullopt;
    PeerRunControl *owner = m_views.peerRunningThread(*selected);
    if (!owner)
        return std::nullopt;
    const std::optional<QUuid> runID = owner->runIDForThread(*selected);
    if (!runID)
        return std::nullopt;
    return PeerRun{ owner, *runID };
}

std::optional<QString> ConversationContext::sessionIDForRun(const QUuid &runID) const
{
    const Run *run = m_runs.run(runID);
    if (!run)
        return std::nullopt;
    if (run->pendingRunSessionID)
        return run->pendingRunSessionID;
    if (run->activeAgentRun)
        return run->activeAgentRun->sessionID;
    return std::nullopt;
}

std::optional<QString> ConversationContext::currentSessionID() const
{
    const ConversationState &conversation = m_conversation.state();
    if (!conversation.isComposingNewThread.get() || !conversation.activeComposingContextID.get())
        return std::nullopt;
    return PlainText::nonBlankTrimmed(
        conversation.sessionIDByComposingContext.value(*conversation.activeComposingContextID.get()));
}

std::optional<ClaudeThreadSummary> ConversationContext::threadSummaryForSession(const QString &sessionID) const
{
    const QString id = sessionID.trimmed();
    if (id.isEmpty())
        return std::nullopt;
    std::optional<ClaudeThreadSummary> first;
    for (const ClaudeThreadFolder &folder : m_threads.state().folders.get()) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.sessionID != id)
                continue;
            if (thread.kind == ClaudeThreadKind::Primary)
                return thread;
            if (!first)
                first = thread;
        }
    }
    if (first)
        return first;
    if (const auto &selected = m_conversation.state().selectedThread.get(); selected && selected->sessionID == id)
        return selected;
    return std::nullopt;
}

std::optional<QString> ConversationContext::projectPathForRun(const QUuid &runID) const
{
    if (const Run *run = m_runs.run(runID); run && run->projectPath)
        return run->projectPath;
    if (const auto &selected = m_conversation.state().selectedThread.get())
        return selected->projectPath;
    return m_conversation.state().activeFolderProjectPath.get();
}
