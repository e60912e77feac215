#pragma once

#include "model/claude_thread_summary.h"
#include "model/thread_metadata.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The rules by which the sidebar turns the listed sessions into what it shows: the user's folder
// and thread customizations, the visibility limits, hand-off chains, the default selection, and
// the order of subagent threads. Pure; callable from any thread.
namespace SidebarRules {

// The user's customizations of the sidebar (kept in the user defaults).
struct Customizations {
    QHash<QString, QString> folderTitleOverrides; // project path -> title
    QHash<QString, QString> threadTitleOverrides; // thread id (or a primary thread's session id) -> title
    QSet<QString> hiddenFolderProjectPaths;
    QSet<QString> userAddedFolderProjectPaths;
    QStringList folderOrder;
};

// The title a thread is shown with when something overrides its own: the metadata's custom title,
// its generated title, the override under the thread id, or for a primary thread without one the
// override under its session id; each trimmed and counting only when not blank.
std::optional<QString> displayThreadTitle(const ClaudeThreadSummary &thread, const ThreadMetadataEntry *entry,
    const QHash<QString, QString> &threadTitleOverrides);
// The thread as shown when its display title or its provider override changes it; none when it is
// shown as it is.
std::optional<ClaudeThreadSummary> displayOverridesOf(const ClaudeThreadSummary &thread,
    const ThreadMetadataEntry *entry, const QHash<QString, QString> &threadTitleOverrides);
// The loaded folders as the sidebar lists them: added folders joined in, hidden ones dropped, the
// titles and providers overridden, sorted.
QList<ClaudeThreadFolder> applySidebarFolderCustomizations(const QList<ClaudeThreadFolder> &folders,
    const Customizations &customizations, const ThreadMetadataStore &metadata);
// The title a project path is shown under: its listed folder's, the override, the last component,
// or the path itself.
QString folderTitleForProjectPath(const QString &projectPath, const QList<ClaudeThreadFolder> &folders,
    const QHash<QString, QString> &folderTitleOverrides);
// The folder's primary threads with ids in `ids` and the subagent threads of those threads.
ClaudeThreadFolder filterFolderThreads(const ClaudeThreadFolder &folder, const QSet<QString> &ids);

// Hand-off links: successor thread id -> predecessor thread id.
QHash<QString, QString> handoffLinksFromMetadata(const ThreadMetadataStore &metadata);
// The predecessors of the links whose successor is in successorIDs.
QSet<QString> handoffPredecessorIDs(const QHash<QString, QString> &links, const QSet<QString> &successorIDs);
// The stored links with every branching family straightened: where two or more successors name one
// predecessor, the whole family below the root of its chain becomes one line from the root,
// each next thread the earliest-dated one whose stored predecessor is already in the line (no date
// counts as the distant past; equal dates go by id). Families whose upward walk meets a cycle are
// left alone.
QHash<QString, QString> resolveHandoffLinks(
    const QHash<QString, QString> &links, const QHash<QString, QDateTime> &lastMessageDates);
// The listed thread that a thread lives on as: itself when listed, else the only listed thread
// reachable through its successors; none when no successor or more than one is listed.
std::optional<QString> resolveHandoffSuccessor(
    const QString &threadID, const QHash<QString, QString> &links, const QSet<QString> &listedIDs);

// The visibility limits of the thread list.
struct Visibility {
    std::optional<QDateTime> cutoff; // threads modified before it are left out
    int maxPrimaryThreads = 0; // 0 or less: no limit
    bool showArchivedThreads = false;
};
// `maxAgeDays` calendar days before `now` in the local calendar; none for 0 or less.
std::optional<QDateTime> visibilityCutoff(const QDateTime &now, int maxAgeDays);
// The primary threads that stay listed: not folded into a successor, not archived (unless shown),
// not older than the cutoff, and among the newest maxPrimaryThreads over all folders.
QSet<QString> visiblePrimaryThreadIDs(const QList<ClaudeThreadFolder> &folders, const QSet<QString> &predecessors,
    const ThreadMetadataStore &metadata, const Visibility &visibility);

// The default selection: the primary thread with the latest lastUserMessageAt, then modifiedAt,
// then the smaller id.
std::optional<ClaudeThreadSummary> mostRecentPrimaryThread(const QList<ClaudeThreadFolder> &folders);

// The key under which subagent threads are grouped: the parent session id, else the listed
// thread's, else the part of the id before "::subagent::", else "_global".
QString subagentParentKey(
    const QString &threadID, const std::optional<QString> &parentSessionID, const QList<ClaudeThreadFolder> &folders);
// Subagent threads by parent key, then oldest first, then by id; keys are given by the caller.
bool subagentThreadPrecedes(
    const ClaudeThreadSummary &a, const QString &keyA, const ClaudeThreadSummary &b, const QString &keyB);

} // namespace SidebarRules
