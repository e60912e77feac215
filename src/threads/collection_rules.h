#pragma once

#include "model/context_key.h"
#include "model/git_diff_line.h"
#include "model/text_order.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <utility>

// Rules over the view model's own collections: orderings of its keyed requests, live subagents
// and realtime events (each ordering of a record type sits beside that type), and the rules by
// which it prunes stale entries from its maps. Each ordering tells whether its first argument comes
// before its second; apply it with a stable sort, so elements it leaves unordered keep their input
// order. Each pruning rule returns the kept entries, values unchanged. Pure; callable from any
// thread.
namespace CollectionRules {

// Keyed entries of pendingPermissionRequests, pendingPlanInputRequests and pendingPlanExitRequests:
// oldest `createdAt` first, then by key.
template <typename Request>
bool pendingRequestPrecedes(const std::pair<QString, Request> &a, const std::pair<QString, Request> &b)
{
    if (a.second.createdAt != b.second.createdAt)
        return a.second.createdAt < b.second.createdAt;
    return textPrecedes(a.first, b.first);
}

// Live subagents of a run, by thread id.
template <typename Handle> bool liveSubagentHandlePrecedes(const Handle &a, const Handle &b)
{
    return textPrecedes(a.threadID, b.threadID);
}

// Transcript realtime events, by their unsigned sequence number.
template <typename Event> bool transcriptRealtimeEventPrecedes(const Event &a, const Event &b)
{
    return quint64(a.sequence) < quint64(b.sequence);
}

// Pruning rules.

// Entries whose key is in `keys`: the retry counts of permission-bridge requests, and the per-thread
// caches (context input tokens, transcript signatures, full hydration) against the listed threads.
template <typename Map> Map entriesWithKeysIn(const Map &map, const QSet<QString> &keys)
{
    Map kept;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (keys.contains(it.key()))
            kept.insert(it.key(), it.value());
    }
    return kept;
}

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

// Pending permission requests without those raised by one permission-bridge session (a cancelled
// run's); requests of other sessions and other kinds stay. Requests carry a
// PendingPermissionRequestKind `kind`.
template <typename Map> Map permissionRequestsWithoutBridgeSession(const Map &map, const QString &bridgeSessionID)
{
    Map kept;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().kind.bridgeSessionID() != bridgeSessionID)
            kept.insert(it.key(), it.value());
    }
    return kept;
}

// Pending permission requests after the bridge's request files were read: other kinds stay, a
// bridge request only while its request id is among those read.
template <typename Map> Map permissionRequestsStillRequested(const Map &map, const QSet<QString> &bridgeRequestIDs)
{
    Map kept;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!it.value().kind.bridgeSessionID() || bridgeRequestIDs.contains(it.key()))
            kept.insert(it.key(), it.value());
    }
    return kept;
}

// A run's inline diff lines under keys whose file name, lower-cased, is `lowercasedName` (the
// caller lower-cases it). The lookup uses them only when exactly one is left.
QHash<QString, QList<GitDiffLine>> inlineDiffEntriesNamed(
    const QHash<QString, QList<GitDiffLine>> &inlineDiffLinesByPath, const QString &lowercasedName);

} // namespace CollectionRules
