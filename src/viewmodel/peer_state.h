#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

// The window whose view model owns the run of a thread this window shows; a null pointer means
// that window has gone.
struct PeerRunObservation {
    QPointer<QObject> owner;
};

// Runs of other windows that this window follows.
struct PeerState {
    QSet<QString> observedPeerThreadIDs;
    QHash<QString, PeerRunObservation> observedPeerOwners;
};
