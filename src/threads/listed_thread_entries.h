#pragma once

#include "model/context_key.h"

#include <QSet>
#include <QString>

// The rules by which the conversation prunes its maps against the listed threads: each returns the
// kept entries, values unchanged. Pure; callable from any thread.
namespace ListedThreadEntries {

// Composer drafts and steer queues by context key (ContextKey): every key that names no thread, and
// a thread's key while its thread is listed.
template <typename Map> Map contextEntriesOfListedThreads(const Map &map, const QSet<QString> &threadIDs)
{
    Map kept;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const std::optional<QString> threadID = ContextKey::threadID(it.key());
        if (!threadID || threadIDs.contains(*threadID))
            kept.insert(it.key(), it.value());
    }
    return kept;
}

// Conversation render ids of the listed threads and of absorbed predecessor threads.
template <typename Map, typename AbsorbedMap>
Map renderIDsOfListedThreads(const Map &map, const QSet<QString> &threadIDs, const AbsorbedMap &absorbedThreadsByID)
{
    Map kept;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (threadIDs.contains(it.key()) || absorbedThreadsByID.contains(it.key()))
            kept.insert(it.key(), it.value());
    }
    return kept;
}

} // namespace ListedThreadEntries
