#pragma once

#include "viewmodel/lookups/peer_window.h"
#include "viewmodel/peers/peer_state.h"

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
class Requests;

// What a window sees of the runs other windows of the process own: it mirrors their live messages
// into its cache and its open conversation, lists a thread of theirs it lacks, asks the owner of a
// thread's run directly, and tells its requests when their permission requests changed (the
// requests show their thread requests here too). A run is only ever changed by its owner. The only
// writer of PeerState. GUI thread.
class WindowPeers
{
public:
    WindowPeers(Requests &requests, Threads &threads, Conversation &conversation, const RunActivity &activity,
        Messages &messages, const MessageViews &views, const OtherWindows &otherWindows);

    const PeerState &state() const { return m_state; }

    // Follows the threads whose runs the other live windows own (called by the registry's
    // heartbeat, and before a selection or a stop). `announceChange` runs once when anything is
    // followed. When the peers' permission requests changed since the last call, this window's
    // requests are told (`peerRequestsRevision` rises), so its prompt shows or leaves.
    void syncPeerRunObservations();

    // The first other window, in registry order, that runs the thread; none when no window does.
    std::optional<PeerWindow> peerWindowRunningThread(const QString &threadID) const;
    PeerRunControl *peerViewModelRunningThread(const QString &threadID) const;

    // Told once per synchronisation that follows something: the status queries' revision.
    std::function<void()> announceChange;

private:
    void mirrorThread(const QString &threadID, const PeerWindow &owner);

    PeerState m_state;
    Requests &m_requests;
    Threads &m_threads;
    Conversation &m_conversation;
    const RunActivity &m_activity;
    Messages &m_messages;
    const MessageViews &m_views;
    const OtherWindows &m_otherWindows;
};
