#include "viewmodel/window_peers.h"

#include "viewmodel/app_view_model.h"
#include "viewmodel/app_view_model_peers.h"
#include "viewmodel/message_views.h"
#include "viewmodel/window_state.h"

#include <QSet>

WindowPeers::WindowPeers(WindowState &state, const MessageViews &views, AppViewModel &self)
    : m_state(state)
    , m_views(views)
    , m_self(self)
{ }

void WindowPeers::syncPeerRunObservations(const QList<AppViewModel *> &peers)
{
    PeerState &peerState = m_state.peers;
    QSet<QString> current;
    bool peersHaveRequests = false;
    QHash<QString, PeerRunObservation> owners;
    for (AppViewModel *peer : peers) {
        if (!peer || peer == &m_self)
            continue;
        const auto &threadRunMap = peer->state().runs.threadRunMap;
        for (auto it = threadRunMap.cbegin(); it != threadRunMap.cend(); ++it) {
            current.insert(it.key());
            owners.insert(it.key(), PeerRunObservation{ peer });
        }
        peersHaveRequests = peersHaveRequests || !peer->state().requests.pendingPermissionRequests.isEmpty();
    }
    const QSet<QString> previous = std::exchange(peerState.observedPeerThreadIDs, current);
    const QHash<QString, PeerRunObservation> previousOwners = std::exchange(peerState.observedPeerOwners, owners);
    if (current.isEmpty() && previous.isEmpty() && !peersHaveRequests)
        return;

    if (announceChange)
        announceChange();
    for (const QString &threadID : current | previous) {
        if (m_views.runIDForThread(threadID))
            continue; // this window runs it itself
        auto observation = peerState.observedPeerOwners.constFind(threadID);
        if (observation == peerState.observedPeerOwners.constEnd()) {
            observation = previousOwners.constFind(threadID);
            if (observation == previousOwners.constEnd())
                continue;
        }
        if (auto *owner = qobject_cast<AppViewModel *>(observation->owner.data()))
            mirrorThread(threadID, *owner);
    }
}

void WindowPeers::mirrorThread(const QString &threadID, AppViewModel &owner)
{
    const WindowState &theirs = owner.state();
    const ConversationState &theirConversation = theirs.conversation;
    const QList<ChatMessage> source = theirConversation.selectedThreadID.get() == threadID
        ? theirConversation.messages.get()
        : theirs.messageCache.cachedMessagesByThreadID.value(threadID);
    const QList<ChatMessage> mirrored = owner.messageViews().overlayInFlightRunMessages(source, threadID);

    ConversationState &conversation = m_state.conversation;
    if (!mirrored.isEmpty()) {
        m_state.messageCache.cachedMessagesByThreadID.insert(threadID, mirrored);
        if (conversation.selectedThreadID.get() == threadID && conversation.messages.get() != mirrored) {
            conversation.selectedThreadLoadTask.cancel();
            conversation.selectedThreadLoadTask = {};
            ++conversation.selectedThreadLoadGeneration;
            conversation.loadingThreadID.set(std::nullopt);
            conversation.messages.set(mirrored);
        }
    }

    const std::optional<ClaudeThreadSummary> summary = owner.messageViews().threadSummaryForID(threadID);
    if (!summary || m_views.threadSummaryForID(threadID))
        return;
    const auto &theirFolders = theirs.sidebar.folders.get();
    const auto theirFolder = std::ranges::find_if(theirFolders, [&](const ClaudeThreadFolder &folder) {
        return std::ranges::any_of(folder.threads, [&](const ClaudeThreadSummary &t) { return t.id == threadID; });
    });
    if (theirFolder == theirFolders.end())
        return;
    QList<ClaudeThreadFolder> folders = m_state.sidebar.folders.get();
    const auto ours = std::ranges::find(folders, theirFolder->id, &ClaudeThreadFolder::id);
    if (ours != folders.end())
        ours->threads.prepend(*summary);
    else
        folders.append({ theirFolder->id, theirFolder->title, theirFolder->projectPath, { *summary } });
    m_state.sidebar.folders.set(folders);
}

AppViewModel *WindowPeers::peerViewModelRunningThread(const QString &threadID) const
{
    for (AppViewModel *peer : AppViewModelPeers::shared().peersOf(&m_self)) {
        if (peer->messageViews().runIDForThread(threadID))
            return peer;
    }
    return nullptr;
}

QHash<QString, PendingPermissionRequest> WindowPeers::unresolvedPermissionRequests() const
{
    QHash<QString, PendingPermissionRequest> requests = m_state.requests.pendingPermissionRequests;
    for (AppViewModel *peer : AppViewModelPeers::shared().peersOf(&m_self)) {
        const auto &theirs = peer->state().requests.pendingPermissionRequests;
        for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) {
            if (std::holds_alternative<PendingPermissionTarget::Thread>(it->target.value))
                requests.insert(it.key(), *it);
        }
    }
    return requests;
}

std::optional<QUuid> WindowPeers::pendingRunIDForActiveComposingContext() const
{
    const ConversationState &conversation = m_state.conversation;
    const auto &context = conversation.activeComposingContextID.get();
    if (!conversation.isComposingNewThread.get() || !context)
        return std::nullopt;
    const auto &pending = m_state.runs.pendingRunByComposingContext;
    if (const auto run = pending.constFind(*context); run != pending.constEnd())
        return *run;
    return std::nullopt;
}
