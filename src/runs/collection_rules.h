#pragma once

#include "model/agent_run_record.h"
#include "model/chat_message_presentation.h"
#include "model/claude_thread_summary.h"
#include "model/git_diff_line.h"
#include "model/pending_sidebar_thread.h"
#include "model/pending_steer_instruction.h"
#include "runs/line_diff.h"
#include "runs/pending_permission_request_kind.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <utility>

// The orders in which the view model presents and processes its collections, and the rules by which
// it prunes stale entries from its maps. Each ordering tells whether its first argument comes
// before its second; apply it with a stable sort, so elements it leaves unordered keep their input
// order. Each pruning rule returns the kept entries, values unchanged. Pure; callable from any
// thread.
namespace CollectionRules {

// Code-point order of the canonically composed (NFC) texts; case-sensitive, locale-free.
bool textPrecedes(const QString &a, const QString &b);
// The user's locale, case ignored: texts that differ only in case compare equal.
bool localizedCaseInsensitivePrecedes(const QString &a, const QString &b);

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

// Folders of the thread list by title, in the user's locale with case ignored.
bool threadFolderPrecedes(const ClaudeThreadFolder &a, const ClaudeThreadFolder &b);

bool editedFilePrecedes(const AgentRunEditedFile &a, const AgentRunEditedFile &b);

// A run's subagent threads paired with their transcripts' creation dates: earliest first, then
// by thread id.
bool datedThreadSummaryPrecedes(
    const std::pair<ClaudeThreadSummary, QDateTime> &a, const std::pair<ClaudeThreadSummary, QDateTime> &b);

// Threads inside a folder: newest `modifiedAt` first; equal times keep the caller's order.
bool threadSummaryPrecedes(const ClaudeThreadSummary &a, const ClaudeThreadSummary &b);

// Threads by recent use: newest `lastUserMessageAt`, then newest `modifiedAt`, then by id.
bool recentThreadPrecedes(const ClaudeThreadSummary &a, const ClaudeThreadSummary &b);

// Pending sidebar threads: newest `modifiedAt` first, then by id.
bool pendingSidebarThreadPrecedes(const PendingSidebarThread &a, const PendingSidebarThread &b);

// The steer queue: oldest first, then by the upper-case text of the ids.
bool pendingSteerInstructionPrecedes(const PendingSteerInstruction &a, const PendingSteerInstruction &b);

// Presentation fallbacks by timestamp; one without a timestamp comes after every dated one.
bool presentationFallbackPrecedes(
    const ChatMessagePresentationFallbackMetadata &a, const ChatMessagePresentationFallbackMetadata &b);

// Records by `startedAt` only: records of one start keep their order, so a record appended after
// the stored ones stays behind a stored record of the same start.
bool agentRunRecordStartPrecedes(const AgentRunRecord &a, const AgentRunRecord &b);

// Records by their record date (`finishedAt`, or `startedAt` while unfinished), then by the
// effective run id.
bool agentRunRecordPrecedes(const AgentRunRecord &a, const AgentRunRecord &b);

// The removals or the insertions of a line difference: by offset, then by the order listed.
bool lineChangePrecedes(const OrderedChange &a, const OrderedChange &b);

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

// Composer drafts and steer queues by context key: every key that is not "thread:<id>", and a
// "thread:<id>" key while its thread is listed.
template <typename Map> Map contextEntriesOfListedThreads(const Map &map, const QSet<QString> &threadIDs)
{
    constexpr QStringView threadPrefix = u"thread:";
    Map kept;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!it.key().startsWith(threadPrefix) || threadIDs.contains(it.key().mid(threadPrefix.size())))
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
