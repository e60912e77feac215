#pragma once

#include "viewmodel/run_views/peer_window.h"
#include "viewmodel/state/pending_requests_state.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class Threads;
class Conversation;
class RunActivity;
class Messages;
class PeerRunControl;
class MessageViews;
class OtherWindows;
struct WindowState;

// What a window sees of the runs other windows of the process own: it mirrors their live messages
// into its cache and its open conversation, lists a thread of theirs it lacks, asks the owner of a
// thread's run directly, and merges their thread permission requests with its own. A run is only
// ever changed by its owner. GUI thread.
class WindowPeers
{
public:
    WindowPeers(WindowState &state, Threads &threads, Conversation &conversation, const RunActivity &activity,
        Messages &messages, const MessageViews &views, const OtherWindows &otherWindows);

    // Follows the threads whose runs the other live windows own (called by the registry's
    // heartbeat, and before a selection or a stop). `announceChange` runs once when anything is
    // followed. When the peers' permission requests changed since the last call, this window's
    // `peerRequestsRevision` is raised, so its prompt shows or leaves.
    void syncPeerRunObservations();

    // The first other window, in registry order, that runs the thread; none when no window does.
    std::optional<PeerWindow> peerWindowRunningThread(const QString &threadID) const;
    PeerRunControl *peerViewModelRunningThread(const QString &threadID) const;
    // This window's permission requests, then the thread requests of the other windows by request
    // id (a later window's entry replaces an earlier one); resolved ones included.
    QHash<QString, PendingPermissionRequest> unresolvedPermissionRequests() const;
    // The first other window, in registry order, that holds a permission request under the key.
    PeerRunControl *peerHoldingPermissionRequest(const QString &requestID) const;
    // The run of the new chat being composed here; none while a thread is selected.
    std::optional<QUuid> pendingRunIDForActiveComposingContext() const;

    // Told once per synchronisation that follows something: the status queries' revision.
    std::function<void()> announceChange;

private:
    void mirrorThread(const QString &threadID, const PeerWindow &owner);

    WindowState &m_state;
    Threads &m_threads;
    Conversation &m_conversation;
    const RunActivity &m_activity;
    Messages &m_messages;
    const MessageViews &m_views;
    const OtherWindows &m_otherWindows;
};
