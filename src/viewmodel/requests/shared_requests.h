#pragma once

#include "model/conversation_target.h"
#include "viewmodel/lookups/other_windows.h"
#include "viewmodel/lookups/peer_window.h"
#include "viewmodel/requests/pending_requests_state.h"
#include "viewmodel/requests/requests.h"

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <utility>
#include <variant>

// The requests a window shows: its own, and those of the other windows' runs that wait in a thread
// (a thread shows its waiting requests in every window that shows it; a new chat's stay in its own
// window). `registry` picks one store of a window's requests.
namespace SharedRequests {

template <typename Entry>
QHash<QString, Entry> withOtherWindows(const QHash<QString, Entry> &own, const OtherWindows &otherWindows,
    QHash<QString, Entry> PendingRequestsState::*registry)
{
    QHash<QString, Entry> requests = own;
    for (const PeerWindow &peer : otherWindows.list()) {
        const QHash<QString, Entry> &theirs = peer.requests->state().*registry;
        for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) {
            if (std::holds_alternative<PendingPermissionTarget::Thread>(it->target.value))
                requests.insert(it.key(), *it);
        }
    }
    return requests;
}

// The first other window, in registry order, that holds a request under the key in that store.
template <typename Entry>
PeerRunControl *holder(
    const QString &key, const OtherWindows &otherWindows, QHash<QString, Entry> PendingRequestsState::*registry)
{
    for (const PeerWindow &peer : otherWindows.list()) {
        if ((peer.requests->state().*registry).contains(key))
            return peer.window;
    }
    return nullptr;
}

// Oldest first; equal dates by key.
template <typename Entry> QList<std::pair<QString, Entry>> sortedByCreation(const QHash<QString, Entry> &entries)
{
    QList<std::pair<QString, Entry>> sorted;
    sorted.reserve(entries.size());
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry)
        sorted.append({ entry.key(), entry.value() });
    std::ranges::sort(sorted, [](const auto &a, const auto &b) {
        if (a.second.createdAt != b.second.createdAt)
            return a.second.createdAt < b.second.createdAt;
        return a.first < b.first;
    });
    return sorted;
}

} // namespace SharedRequests
