#include "viewmodel/peers/window_peers.h"

#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/lookups/message_views.h"
#include "viewmodel/lookups/other_windows.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/requests/requests.h"
#include "viewmodel/threads/threads.h"

#include <QSet>

WindowPeers::WindowPeers(Requests &requests, Threads &threads, Conversation &conversation, const RunActivity &activity,
    Messages &messages, const MessageViews &views, const OtherWindows &otherWindows)
    : m_requests(requests)
    , m_threads(threads)
    , m_conversation(conversation)
    , m_activity(activity)
    , m_messages(messages)
    , m_views(views)
    , m_otherWindows(otherWindows)
{ }

void WindowPeers::syncPeerRunObservations()
{
    PeerState &peerState = m_state;
    const QList<PeerWindow> peers = m_otherWindows.list();
    QSet<QString> current;
    QHash<QString, PeerRunObservation> owners;
    QList<PeerRequestsRevision> requestRevisions;
    for (const PeerWindow &peer : peers) {
        const auto &threadRunMap = peer.activity->state().threadRunMap;
        for (auto it = threadRunMap.cbegin(); it != threadRunMap.cend(); ++it) {
            current.insert(it.key());
            owners.insert(it.key(), PeerRunObservation{ peer.object });
        }
        // Only windows with requests count, so idle windows opening and closing change nothing here.
        const PendingRequestsState &theirRequests = peer.requests->state();
        if (!theirRequests.pendingPermissionRequests.isEmpty())
            requestRevisions.append({ peer.object, theirRequests.revision.get() });
    }
    const QSet<QString> previous = std::exchange(peerState.observedPeerThreadIDs, current);
    const QHash<QString, PeerRunObservation> previousOwners = std::exchange(peerState.observedPeerOwners, owners);
    const bool peerRequestsChanged = peerState.peerRequestRevisions != requestRevisions;
    if (peerRequestsChanged) {
        peerState.peerRequestRevisions = requestRevisions;
        m_requests.notePeerRequestsChanged();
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
    const Conversation &theirConversation = *owner.conversation;
    const QList<ChatMessage> source = theirConversation.state().selectedThreadID.get() == threadID
        ? owner.messages->list()
        : theirConversation.cache().cachedMessagesByThreadID.value(threadID);
    const QList<ChatMessage> mirrored = owner.views->overlayInFlightRunMessages(source, threadID);

    if (!mirrored.isEmpty()) {
        m_conversation.showPeerMessages(threadID, mirrored);
    }

    const std::optional<ClaudeThreadSummary> summary = owner.threads->threadSummaryForID(threadID);
    if (!summary || m_threads.threadSummaryForID(threadID))
        return;
    const auto &theirFolders = owner.threads->state().folders.get();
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
