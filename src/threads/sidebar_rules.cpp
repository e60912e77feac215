#include "threads/sidebar_rules.h"

#include "model/path_text.h"
#include "model/plain_text.h"
#include "model/text_order.h"
#include "threads/thread_folders.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace SidebarRules {

namespace {

const ThreadMetadataEntry *entryOf(const ThreadMetadataStore &metadata, const QString &threadID)
{
    const auto found = metadata.threads.constFind(threadID);
    return found == metadata.threads.constEnd() ? nullptr : &found.value();
}

// Folders by their first position in the user's order (-1: not in it), listed ones first, then by
// title.
bool folderPrecedes(const ClaudeThreadFolder &a, qsizetype positionA, const ClaudeThreadFolder &b, qsizetype positionB)
{
    if (positionA >= 0 && positionB >= 0)
        return positionA < positionB;
    if (positionA >= 0 || positionB >= 0)
        return positionA >= 0;
    return localizedCaseInsensitivePrecedes(a.title, b.title);
}

} // namespace

std::optional<QString> displayThreadTitle(const ClaudeThreadSummary &thread, const ThreadMetadataEntry *entry,
    const QHash<QString, QString> &threadTitleOverrides)
{
    if (entry) {
        if (auto custom = PlainText::nonBlankTrimmed(entry->customTitle))
            return custom;
        if (auto generated = PlainText::nonBlankTrimmed(entry->generatedTitle))
            return generated;
    }
    if (const auto byID = threadTitleOverrides.constFind(thread.id); byID != threadTitleOverrides.constEnd())
        return PlainText::nonBlankTrimmed(*byID);
    if (thread.kind == ClaudeThreadKind::Primary) {
        if (const auto bySession = threadTitleOverrides.constFind(thread.sessionID);
            bySession != threadTitleOverrides.constEnd())
            return PlainText::nonBlankTrimmed(*bySession);
    }
    return std::nullopt;
}

std::optional<ClaudeThreadSummary> displayOverridesOf(const ClaudeThreadSummary &thread,
    const ThreadMetadataEntry *entry, const QHash<QString, QString> &threadTitleOverrides)
{
    const std::optional<QString> title = displayThreadTitle(thread, entry, threadTitleOverrides);
    const AIProvider provider = entry && entry->providerOverride ? *entry->providerOverride : thread.provider;
    if ((!title || *title == thread.title) && provider == thread.provider)
        return std::nullopt;
    ClaudeThreadSummary shown = thread;
    if (title)
        shown.title = *title;
    shown.provider = provider;
    return shown;
}

QList<ClaudeThreadFolder> applySidebarFolderCustomizations(
    const QList<ClaudeThreadFolder> &folders, const Customizations &customizations, const ThreadMetadataStore &metadata)
{
    QSet<QString> loadedPaths;
    for (const ClaudeThreadFolder &folder : folders)
        loadedPaths.insert(folder.projectPath);
    QSet<QString> added;
    for (const QString &path : customizations.userAddedFolderProjectPaths) {
        if (!loadedPaths.contains(path))
            added.insert(path);
    }

    QList<ClaudeThreadFolder> result;
    result.reserve(folders.size() + added.size());
    for (const QList<ClaudeThreadFolder> &part : { folders, ThreadFolders::userAddedFolders(added) }) {
        for (const ClaudeThreadFolder &folder : part) {
            if (customizations.hiddenFolderProjectPaths.contains(folder.projectPath))
                continue;
            ClaudeThreadFolder shown = folder;
            if (auto title = PlainText::nonBlankTrimmed(customizations.folderTitleOverrides.value(folder.projectPath)))
                shown.title = *title;
            // The thread list stays shared with the given folder unless a thread is shown otherwise.
            for (qsizetype i = 0; i < folder.threads.size(); ++i) {
                const ClaudeThreadSummary &thread = folder.threads.at(i);
                if (auto changed
                    = displayOverridesOf(thread, entryOf(metadata, thread.id), customizations.threadTitleOverrides))
                    shown.threads[i] = std::move(*changed);
            }
            result.append(std::move(shown));
        }
    }
    // Positions in the user's order looked up once, not per comparison.
    QHash<QString, qsizetype> order;
    for (qsizetype i = customizations.folderOrder.size() - 1; i >= 0; --i)
        order.insert(customizations.folderOrder.at(i), i);
    std::ranges::stable_sort(result, [&](const ClaudeThreadFolder &a, const ClaudeThreadFolder &b) {
        return folderPrecedes(a, order.value(a.projectPath, -1), b, order.value(b.projectPath, -1));
    });
    return result;
}

QString folderTitleForProjectPath(const QString &projectPath, const QList<ClaudeThreadFolder> &folders,
    const QHash<QString, QString> &folderTitleOverrides)
{
    for (const ClaudeThreadFolder &folder : folders) {
        if (folder.projectPath == projectPath)
            return folder.title;
    }
    if (auto title = PlainText::nonBlankTrimmed(folderTitleOverrides.value(projectPath)))
        return *title;
    const QString last = PathText::lastPathComponent(projectPath);
    return last.isEmpty() ? projectPath : last;
}

ClaudeThreadFolder filterFolderThreads(const ClaudeThreadFolder &folder, const QSet<QString> &ids)
{
    QSet<QString> sessions;
    for (const ClaudeThreadSummary &thread : folder.threads) {
        if (thread.kind == ClaudeThreadKind::Primary && ids.contains(thread.id))
            sessions.insert(thread.sessionID);
    }
    const auto keeps = [&](const ClaudeThreadSummary &thread) {
        if (thread.kind == ClaudeThreadKind::Primary)
            return ids.contains(thread.id);
        const auto parent = PlainText::nonBlankTrimmed(thread.parentSessionID);
        return parent && sessions.contains(*parent);
    };
    // A folder that keeps every thread shares its thread list.
    if (std::ranges::all_of(folder.threads, keeps))
        return folder;
    ClaudeThreadFolder kept{ folder.id, folder.title, folder.projectPath, {} };
    for (const ClaudeThreadSummary &thread : folder.threads) {
        if (keeps(thread))
            kept.threads.append(thread);
    }
    return kept;
}

QHash<QString, QString> handoffLinksFromMetadata(const ThreadMetadataStore &metadata)
{
    QHash<QString, QString> links;
    for (const auto &[threadID, entry] : metadata.threads.asKeyValueRange()) {
        if (entry.predecessorThreadID)
            links.insert(threadID, *entry.predecessorThreadID);
    }
    return links;
}

QHash<QString, QString> resolveHandoffLinks(
    const QHash<QString, QString> &links, const QHash<QString, QDateTime> &lastMessageDates)
{
    QHash<QString, QStringList> successors;
    for (const auto &[thread, predecessor] : links.asKeyValueRange())
        successors[predecessor].append(thread);
    QStringList branching;
    for (const auto &[predecessor, children] : successors.asKeyValueRange()) {
        if (children.size() >= 2)
            branching.append(predecessor);
    }
    branching.sort();

    const auto precedes = [&](const QString &a, const QString &b) {
        const QDateTime dateA = lastMessageDates.value(a);
        const QDateTime dateB = lastMessageDates.value(b);
        if (dateA != dateB)
            return !dateA.isValid() || (dateB.isValid() && dateA < dateB);
        return a < b;
    };

    QHash<QString, QString> resolved = links;
    QSet<QString> handledRoots;
    for (const QString &predecessor : std::as_const(branching)) {
        QString root = predecessor;
        QSet<QString> seen{ root };
        bool cycle = false;
        while (links.contains(root)) {
            root = links.value(root);
            if (seen.contains(root)) {
                cycle = true;
                break;
            }
            seen.insert(root);
        }
        if (cycle || handledRoots.contains(root))
            continue;
        handledRoots.insert(root);

        QSet<QString> placed{ root };
        QString last = root;
        QStringList waiting = successors.value(root);
        while (!waiting.isEmpty()) {
            const auto next = std::ranges::min_element(waiting, precedes);
            const QString thread = *next;
            waiting.erase(next);
            if (placed.contains(thread))
                continue;
            resolved.insert(thread, last);
            placed.insert(thread);
            last = thread;
            for (const QString &child : successors.value(thread)) {
                if (!placed.contains(child))
                    waiting.append(child);
            }
        }
    }
    return resolved;
}

QSet<QString> handoffPredecessorIDs(const QHash<QString, QString> &links, const QSet<QString> &successorIDs)
{
    QSet<QString> predecessors;
    if (successorIDs.isEmpty())
        return predecessors;
    for (const auto &[successor, predecessor] : links.asKeyValueRange()) {
        if (successorIDs.contains(successor))
            predecessors.insert(predecessor);
    }
    return predecessors;
}

std::optional<QString> resolveHandoffSuccessor(
    const QString &threadID, const QHash<QString, QString> &links, const QSet<QString> &listedIDs)
{
    if (listedIDs.contains(threadID))
        return threadID;
    QHash<QString, QStringList> successors;
    for (const auto &[thread, predecessor] : links.asKeyValueRange())
        successors[predecessor].append(thread);
    QStringList stack = successors.value(threadID);
    QSet<QString> visited{ threadID };
    QSet<QString> found;
    while (!stack.isEmpty()) {
        const QString next = stack.takeLast();
        if (visited.contains(next))
            continue;
        visited.insert(next);
        if (listedIDs.contains(next))
            found.insert(next);
        stack.append(successors.value(next));
    }
    if (found.size() == 1)
        return *found.cbegin();
    return std::nullopt;
}

std::optional<QDateTime> visibilityCutoff(const QDateTime &now, int maxAgeDays)
{
    if (maxAgeDays < 1)
        return std::nullopt;
    const QDateTime cutoff = now.toLocalTime().addDays(-maxAgeDays);
    if (!cutoff.isValid())
        return std::nullopt;
    return cutoff;
}

QSet<QString> visiblePrimaryThreadIDs(const QList<ClaudeThreadFolder> &folders, const QSet<QString> &predecessors,
    const ThreadMetadataStore &metadata, const Visibility &visibility)
{
    QList<const ClaudeThreadSummary *> candidates;
    for (const ClaudeThreadFolder &folder : folders) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.kind != ClaudeThreadKind::Primary || predecessors.contains(thread.id))
                continue;
            if (!visibility.showArchivedThreads) {
                const ThreadMetadataEntry *entry = entryOf(metadata, thread.id);
                if (entry && entry->isArchived.value_or(false))
                    continue;
            }
            if (visibility.cutoff && thread.modifiedAt < *visibility.cutoff)
                continue;
            candidates.append(&thread);
        }
    }
    if (visibility.maxPrimaryThreads > 0 && candidates.size() > visibility.maxPrimaryThreads) {
        std::ranges::stable_sort(candidates,
            [](const ClaudeThreadSummary *a, const ClaudeThreadSummary *b) { return a->modifiedAt > b->modifiedAt; });
        candidates.resize(visibility.maxPrimaryThreads);
    }
    QSet<QString> visible;
    visible.reserve(candidates.size());
    for (const ClaudeThreadSummary *thread : std::as_const(candidates))
        visible.insert(thread->id);
    return visible;
}

std::optional<ClaudeThreadSummary> mostRecentPrimaryThread(const QList<ClaudeThreadFolder> &folders)
{
    const ClaudeThreadSummary *best = nullptr;
    for (const ClaudeThreadFolder &folder : folders) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.kind != ClaudeThreadKind::Primary)
                continue;
            if (!best || recentThreadPrecedes(thread, *best))
                best = &thread;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

QString subagentParentKey(
    const QString &threadID, const std::optional<QString> &parentSessionID, const QList<ClaudeThreadFolder> &folders)
{
    if (auto parent = PlainText::nonBlankTrimmed(parentSessionID))
        return *parent;
    for (const ClaudeThreadFolder &folder : folders) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.id != threadID)
                continue;
            if (auto parent = PlainText::nonBlankTrimmed(thread.parentSessionID))
                return *parent;
            goto byID; // the first thread with the id decides
        }
    }
byID:
    if (const qsizetype marker = threadID.indexOf("::subagent::"_L1); marker >= 0) {
        const QString before = threadID.first(marker).trimmed();
        if (!before.isEmpty())
            return before;
    }
    return u"_global"_s;
}

bool subagentThreadPrecedes(
    const ClaudeThreadSummary &a, const QString &keyA, const ClaudeThreadSummary &b, const QString &keyB)
{
    if (keyA != keyB)
        return keyA < keyB;
    if (a.modifiedAt != b.modifiedAt)
        return a.modifiedAt < b.modifiedAt;
    return a.id < b.id;
}

} // namespace SidebarRules
