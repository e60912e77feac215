#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

// The window whose view model owns the run of a thread this window shows; a null pointer means
// that window has gone.
struct PeerRunObservation {
    QPointer<QObject> owner;
};

// The requests revision of another window as last seen; a changed list means their permission
// requests changed.
struct PeerRequestsRevision {
    QPointer<QObject> peer;
    quint64 revision = 0;
    bool operator==(const PeerRequestsRevision &other) const
    {
        return peer.data() == other.peer.data() && revision == other.revision;
    }
};

// Runs of other windows that this window follows, and what it last saw of their requests.
struct PeerState {
    QSet<QString> observedPeerThreadIDs;
    QHash<QString, PeerRunObservation> observedPeerOwners;
    QList<PeerRequestsRevision> peerRequestRevisions;
};
