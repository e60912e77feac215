#include "viewmodel/status/status_queries.h"

#include "messages/chat_preview_images.h"
#include "model/interrupted_run.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/peers/window_peers.h"
#include "viewmodel/requests/permission_request_controller.h"
#include "viewmodel/requests/requests.h"
#include "viewmodel/runs/context/message_views.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/status/view_conveniences.h"
#include "viewmodel/threads/threads.h"

StatusQueries::StatusQueries(const Conversation &conversation, const Threads &threads, const RunActivity &activity,
    const Runs &runs, const Requests &requests, const Messages &messages, const Settings &settings,
    const MessageViews &views, const WindowPeers &peers, const ViewConveniences &conveniences)
    : m_conversation(conversation)
    , m_threads(threads)
    , m_activity(activity)
    , m_runs(runs)
    , m_requests(requests)
    , m_messages(messages)
    , m_settings(settings)
    , m_views(views)
    , m_peers(peers)
    , m_conveniences(conveniences)
{ }

QList<AIProvider> StatusQueries::providersForComposingContext(const QUuid &contextID) const
{
    QList<AIProvider> providers;
    for (const ChatMessage &message : m_views.messagesForComposingContext(contextID))
        MessageViews::appendUniqueProvider(providerForMessage(message), providers);
    const RunTableState &runs = m_runs.state();
    if (const std::optional<QUuid> run = m_activity.runOfComposingContext(contextID)) {
        std::optional<AIProvider> provider;
        if (const auto entry = runs.runs.constFind(*run); entry != runs.runs.constEnd())
            provider = entry->provider ? entry->provider
                                       : (entry->activeAgentRun ? entry->activeAgentRun->modelProvider : std::nullopt);
        MessageViews::appendUniqueProvider(provider, providers);
    }
    if (providers.isEmpty())
        providers.append(providerForModelID(selectedModelOption().id));
    return providers;
}

std::optional<ChatListMessagePreview> StatusQueries::messagePreviewForComposingContext(const QUuid &contextID) const
{
    const QList<ChatMessage> messages = m_views.messagesForComposingContext(contextID);
    if (!hasPendingRunForComposingContext(contextID))
        return MessageViews::latestMessagePreview(messages);
    // While the run works, the card shows what was asked rather than its partial answer.
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        if (message->role != ChatMessage::Role::User)
            continue;
        if (auto preview = MessageViews::cleanedPreview(message->text, message->timestamp))
            return preview;
    }
    return std::nullopt;
}

const ClaudeModelOption &StatusQueries::selectedModelOption() const
{
    return m_settings.selectedModelOption();
}

QStringList StatusQueries::imagePathsForComposingContext(const QUuid &contextID) const
{
    const auto &rows = m_conversation.state().pendingSidebarThreadByComposingContext;
    const auto row = rows.constFind(contextID);
    return ChatPreviewImages::extractMessageImagePaths(
        m_views.messagesForComposingContext(contextID), row == rows.constEnd() ? QString() : row->projectPath);
}

QStringList StatusQueries::imagePathsForThread(const QString &threadID) const
{
    const std::optional<ClaudeThreadSummary> thread = m_threads.threadSummaryForID(threadID);
    QStringList paths = m_threads.state().historicalChatImagePaths.value(threadID);
    paths.append(ChatPreviewImages::extractMessageImagePaths(
        m_views.messagesForThread(threadID), thread ? thread->projectPath : QString()));
    return ChatPreviewImages::uniquedPreservingOrder(paths);
}

QList<ChatMessage> StatusQueries::loadedMessagesForThread(const QString &threadID) const
{
    if (m_conversation.state().selectedThreadID.get() == threadID && !m_messages.list().isEmpty())
        return m_messages.list();
    return m_conversation.cache().cachedMessagesByThreadID.value(threadID);
}

qsizetype StatusQueries::messageCountForThread(const QString &threadID) const
{
    return loadedMessagesForThread(threadID).size();
}

bool StatusQueries::endsWithInterruptedRun(const QString &threadID) const
{
    return InterruptedRun::endsWithInterruptedRun(loadedMessagesForThread(threadID));
}

bool StatusQueries::hasMessagesForThread(const QString &threadID) const
{
    return messageCountForThread(threadID) > 0;
}

qsizetype StatusQueries::messageCountForComposingContext(const QUuid &contextID) const
{
    const ConversationState &conversation = m_conversation.state();
    if (conversation.isComposingNewThread.get() && conversation.activeComposingContextID.get() == contextID)
        return m_messages.list().size();
    return conversation.composingMessagesByContext.value(contextID).size();
}

bool StatusQueries::hasPendingRunForComposingContext(const QUuid &contextID) const
{
    return m_activity.state().pendingRunByComposingContext.contains(contextID);
}

bool StatusQueries::hasPendingPlanRequest(const PendingPermissionTarget &target) const
{
    const auto &requests = m_requests.state().pendingPlanInputRequests;
    return std::ranges::any_of(
        requests, [&](const PendingPlanInputRequest &request) { return request.target == target; });
}

bool StatusQueries::hasPendingPermissionRequest(const PendingPermissionTarget &target) const
{
    const auto requests = m_requests.permissions().unresolvedPermissionRequests();
    return std::ranges::any_of(
        requests, [&](const PendingPermissionRequest &request) { return request.target == target; });
}

bool StatusQueries::hasPendingPlanRequestForThread(const QString &threadID) const
{
    return hasPendingPlanRequest({ PendingPermissionTarget::Thread{ threadID } });
}

bool StatusQueries::hasPendingPlanRequestForPendingThread(const PendingSidebarThread &row) const
{
    return hasPendingPlanRequest({ PendingPermissionTarget::ComposingContext{ row.composingContextID } });
}

bool StatusQueries::hasPendingPermissionRequestForThread(const QString &threadID) const
{
    return hasPendingPermissionRequest({ PendingPermissionTarget::Thread{ threadID } });
}

bool StatusQueries::hasPendingPermissionRequestForPendingThread(const PendingSidebarThread &row) const
{
    return hasPendingPermissionRequest({ PendingPermissionTarget::ComposingContext{ row.composingContextID } });
}

bool StatusQueries::isThreadBusy(const QString &threadID) const
{
    return m_conversation.state().loadingThreadID.get() == threadID || m_views.runIDForThread(threadID)
        || m_peers.peerWindowRunningThread(threadID);
}

std::optional<ReasoningEnergyTint> StatusQueries::runEnergyTintForComposingContext(const QUuid &contextID) const
{
    const auto &pending = m_activity.state().pendingRunByComposingContext;
    const auto run = pending.constFind(contextID);
    return run == pending.constEnd() ? std::nullopt : m_conveniences.runEnergyTint(*run);
}

std::optional<ReasoningEnergyTint> StatusQueries::runEnergyTintForThread(const QString &threadID) const
{
    // The owner answers for its own run (and is not asked to ask on, so two windows listing the
    // same thread never ask each other in a circle).
    if (const std::optional<PeerWindow> owner = m_peers.peerWindowRunningThread(threadID))
        return ViewConveniences::runEnergyTint(owner->runs->state(), owner->views->runIDForThread(threadID));
    return m_conveniences.runEnergyTint(m_views.runIDForThread(threadID));
}

bool StatusQueries::isPendingThreadActive(const PendingSidebarThread &row) const
{
    const ConversationState &conversation = m_conversation.state();
    return conversation.isComposingNewThread.get() && conversation.activeComposingContextID.get()
        && *conversation.activeComposingContextID.get() == row.composingContextID;
}
