#include "viewmodel/peers/window_peers.h"

#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/run_views/message_views.h"
#include "viewmodel/run_views/other_windows.h"
#include "viewmodel/state/window_state.h"
#include "viewmodel/threads/threads.h"

#include <QSet>

WindowPeers::WindowPeers(WindowState &state, Threads &threads, Conversation &conversation, const RunActivity &activity,
    Messages &messages, const MessageViews &views, const OtherWindows &otherWindows)
    : m_state(state)
    , m_threads(threads)
    , m_conversation(conversation)
    , m_activity(activity)
    , m_messages(messages)
    , m_views(views)
    , m_otherWindows(otherWindows)
{ }

void WindowPeers::syncPeerRunObservations()
{
    PeerState &peerState = m_state.peers;
    const QList<PeerWindow> peers = m_otherWindows.list();
    QSet<QString> current;
    QHash<QString, PeerRunObservation> owners;
    QList<PeerRequestsRevision> requestRevisions;
    for (const PeerWindow &peer : peers) {
        const WindowState &theirs = *peer.state;
        const auto &threadRunMap = theirs.activity.threadRunMap;
        for (auto it = threadRunMap.cbegin(); it != threadRunMap.cend(); ++it) {
            current.insert(it.key());
            owners.insert(it.key(), PeerRunObservation{ peer.object });
        }
        // Only windows with requests count, so idle windows opening and closing change nothing here.
        if (!theirs.requests.pendingPermissionRequests.isEmpty())
            requestRevisions.append({ peer.object, theirs.requests.revision.get() });
    }
    const QSet<QString> previous = std::exchange(peerState.observedPeerThreadIDs, current);
    const QHash<QString, PeerRunObservation> previousOwners = std::exchange(peerState.observedPeerOwners, owners);
    const bool peerRequestsChanged = peerState.peerRequestRevisions != requestRevisions;
    if (peerRequestsChanged) {
        peerState.peerRequestRevisions = requestRevisions;
        m_state.requests.peerRequestsRevision.set(m_state.requests.peerRequestsRevision.get() + 1);
    }
    if (current.isEmpty() && previous.isEmpty() && requestRevisions.isEmpty() && !peerRequestsChanged)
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
        // An owner that has closed since is gone from the list too.
        const QObject *ownerObject = observation->owner.data();
        const auto owner = std::ranges::find_if(
            peers, [&](const PeerWindow &peer) { return ownerObject && peer.object == ownerObject; });
        if (owner != peers.end())
            mirrorThread(threadID, *owner);
    }
}

void WindowPeers::mirrorThread(const QString &threadID, const PeerWindow &owner)
{
    const WindowState &theirs = *owner.state;
    const ConversationState &theirConversation = theirs.conversation;
    const QList<ChatMessage> source = theirConversation.selectedThreadID.get() == threadID
        ? theirs.messages.list()
        : theirs.messageCache.cachedMessagesByThreadID.value(threadID);
    const QList<ChatMessage> mirrored = owner.views->overlayInFlightRunMessages(source, threadID);

    if (!mirrored.isEmpty()) {
        m_conversation.showPeerMessages(threadID, mirrored);
    }

    const std::optional<ClaudeThreadSummary> summary = owner.threads->threadSummaryForID(threadID);
    if (!summary || m_threads.threadSummaryForID(threadID))
        return;
    const auto &theirFolders = theirs.sidebar.folders.get();
    const auto theirFolder = std::ranges::find_if(theirFolders, [&](const ClaudeThreadFolder &folder) {
        return std::ranges::any_of(folder.threads, [&](const ClaudeThreadSummary &t) { return t.id == threadID; });
    });
    if (theirFolder == theirFolders.end())
        return;
    m_threads.listThreadOfPeer(*theirFolder, *summary);
}

std::optional<PeerWindow> WindowPeers::peerWindowRunningThread(const QString &threadID) const
{
    return m_views.peerWindowRunningThread(threadID);
}

PeerRunControl *WindowPeers::peerViewModelRunningThread(const QString &threadID) const
{
    return m_views.peerRunningThread(threadID);
}

QHash<QString, PendingPermissionRequest> WindowPeers::unresolvedPermissionRequests() const
{
    QHash<QString, PendingPermissionRequest> requests = m_state.requests.pendingPermissionRequests;
    for (const PeerWindow &peer : m_otherWindows.list()) {
        const auto &theirs = peer.state->requests.pendingPermissionRequests;
        for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) {
            if (std::holds_alternative<PendingPermissionTarget::Thread>(it->target.value))
                requests.insert(it.key(), *it);
        }
    }
    return requests;
}

PeerRunControl *WindowPeers::peerHoldingPermissionRequest(const QString &requestID) const
{
    for (const PeerWindow &peer : m_otherWindows.list()) {
        if (peer.state->requests.pendingPermissionRequests.contains(requestID))
            return peer.window;
    }
    return nullptr;
}

std::optional<QUuid> WindowPeers::pendingRunIDForActiveComposingContext() const
{
    const ConversationState &conversation = m_state.conversation;
    const auto &context = conversation.activeComposingContextID.get();
    if (!conversation.isComposingNewThread.get() || !context)
        return std::nullopt;
    const auto &pending = m_state.activity.pendingRunByComposingContext;
    if (const auto run = pending.constFind(*context); run != pending.constEnd())
        return *run;
    return std::nullopt;
}
