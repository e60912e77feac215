#include "viewmodel/threads/sidebar_controller.h"

#include "model/text_normalizers.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "runs/subagent_nicknames.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/handoff_link_controller.h"
#include "viewmodel/threads/threads.h"

#include <QFileInfo>
#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace {

QStringList sortedList(const QSet<QString> &set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

} // namespace

SidebarController::SidebarController(Threads &owner, SidebarState &sidebar, const Services &services, Session &session,
    Settings &settings, ThreadMetadata &metadata, RunActivity &activity, Messages &messages, Conversation &conversation)
    : m_owner(owner)
    , m_sidebar(sidebar)
    , m_services(services)
    , m_session(session)
    , m_settings(settings)
    , m_metadata(metadata)
    , m_activity(activity)
    , m_messages(messages)
    , m_conversation(conversation)
{ }

SidebarRules::Customizations SidebarController::customizations() const
{
    const SidebarState &sidebar = m_sidebar;
    return { sidebar.folderTitleOverrides, sidebar.threadTitleOverrides, sidebar.hiddenFolderProjectPaths,
        sidebar.userAddedFolderProjectPaths, sidebar.folderOrder };
}

QList<ClaudeThreadFolder> SidebarController::applySidebarFolderCustomizations(
    const QList<ClaudeThreadFolder> &folders) const
{
    return SidebarRules::applySidebarFolderCustomizations(folders, customizations(), m_metadata.store());
}

QString SidebarController::folderTitleForProjectPath(const QString &projectPath) const
{
    return SidebarRules::folderTitleForProjectPath(
        projectPath, m_sidebar.folders.get(), m_sidebar.folderTitleOverrides);
}

QList<ClaudeThreadFolder> SidebarController::buildSidebarThreadList(
    const QList<ClaudeThreadFolder> &folders, bool isFinalLoad)
{
    if (folders.isEmpty())
        return folders;
    QSet<QString> changed;
    changed = HandoffLinkController(m_sidebar, m_metadata, m_conversation).absorbHandoffPredecessors(folders);

    const ThreadMetadataStore &metadata = m_metadata.store();
    const QHash<QString, QString> links = SidebarRules::handoffLinksFromMetadata(metadata);
    QSet<QString> predecessors;
    if (isFinalLoad) {
        QSet<QString> successors;
        for (const ClaudeThreadFolder &folder : folders) {
            for (const ClaudeThreadSummary &thread : folder.threads) {
                if (thread.kind == ClaudeThreadKind::Primary)
                    successors.insert(thread.id);
            }
        }
        successors.unite(m_activity.handoffSuccessorThreadIDs());
        predecessors = SidebarRules::handoffPredecessorIDs(links, successors);
    } else {
        for (const QString &predecessor : links)
            predecessors.insert(predecessor);
    }
    if (!predecessors.isEmpty()) {
        for (const ClaudeThreadFolder &folder : folders) {
            for (const ClaudeThreadSummary &thread : folder.threads) {
                if (predecessors.contains(thread.id))
                    m_sidebar.absorbedPredecessorThreadsByID.insert(thread.id, thread);
            }
        }
    }

    const SidebarState &sidebar = m_sidebar;
    const SidebarRules::Visibility visibility{
        .cutoff
        = SidebarRules::visibilityCutoff(m_services.clock->now(), m_settings.state().threadVisibilityMaxAgeDays.get()),
        .maxPrimaryThreads = m_settings.state().threadVisibilityMaxPrimaryThreads.get(),
        .showArchivedThreads = sidebar.showArchivedThreads.get(),
    };
    const QSet<QString> visible = SidebarRules::visiblePrimaryThreadIDs(folders, predecessors, metadata, visibility);

    if (const auto &selected = m_conversation.state().selectedThread.get();
        selected && changed.contains(selected->id) && visible.contains(selected->id) && !isThreadBusy(selected->id))
        m_conversation.startSelectedThreadLoad(*selected, m_owner.predecessorThreadSummaries(*selected));

    QList<ClaudeThreadFolder> listed;
    listed.reserve(folders.size());
    for (const ClaudeThreadFolder &folder : folders)
        listed.append(SidebarRules::filterFolderThreads(folder, visible));
    return listed;
}

int SidebarController::countListablePrimaryThreads(const QList<ClaudeThreadFolder> &customized) const
{
    QSet<QString> primaries;
    for (const ClaudeThreadFolder &folder : customized) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.kind == ClaudeThreadKind::Primary)
                primaries.insert(thread.id);
        }
    }
    const ThreadMetadataStore &metadata = m_metadata.store();
    const QSet<QString> predecessors
        = SidebarRules::handoffPredecessorIDs(SidebarRules::handoffLinksFromMetadata(metadata), primaries);
    const SidebarRules::Visibility everything{ .showArchivedThreads = m_sidebar.showArchivedThreads.get() };
    return int(SidebarRules::visiblePrimaryThreadIDs(customized, predecessors, metadata, everything).size());
}

void SidebarController::showThreadList(const QList<ClaudeThreadFolder> &list)
{
    if (assignSubagentNicknames(list) || list != m_sidebar.folders.get())
        m_sidebar.folders.set(list);
    else
        Q_EMIT m_owner.threadListShownAgain();
}

bool SidebarController::assignSubagentNicknames(const QList<ClaudeThreadFolder> &folders)
{
    struct Subagent {
        const ClaudeThreadSummary *thread;
        QString key;
    };
    QList<Subagent> subagents;
    for (const ClaudeThreadFolder &folder : folders) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.kind == ClaudeThreadKind::Subagent)
                subagents.append(
                    { &thread, SidebarRules::subagentParentKey(thread.id, thread.parentSessionID, folders) });
        }
    }
    if (subagents.isEmpty())
        return false;
    std::ranges::stable_sort(subagents, [](const Subagent &a, const Subagent &b) {
        return SidebarRules::subagentThreadPrecedes(*a.thread, a.key, *b.thread, b.key);
    });

    const auto &entries = m_metadata.store().threads;
    QHash<QString, ThreadMetadataEntry> updated;
    QHash<QString, QSet<QString>> usedNames;
    QHash<QString, QSet<int>> usedColors;
    bool changed = false;
    const auto reduced = [](qint64 index) {
        return int(
            ((index % SubagentNicknames::colorCount) + SubagentNicknames::colorCount) % SubagentNicknames::colorCount);
    };
    for (const Subagent &subagent : std::as_const(subagents)) {
        const ClaudeThreadSummary &thread = *subagent.thread;
        ThreadMetadataEntry entry = entries.value(thread.id);
        QSet<QString> &names = usedNames[subagent.key];
        QSet<int> &colors = usedColors[subagent.key];
        if (entry.agentColorIndex)
            colors.insert(reduced(*entry.agentColorIndex));
        const QString stored = entry.agentNickname.value_or(QString()).trimmed();
        if (!stored.isEmpty() && !names.contains(stored)) {
            names.insert(stored);
            if (!entry.agentColorIndex) {
                const int color = SubagentNicknames::nextSubagentColorIndex(colors);
                entry.agentColorIndex = color;
                colors.insert(color);
                updated.insert(thread.id, entry);
                changed = true;
            }
            continue;
        }
        SubagentNicknames::Nickname chosen;
        if (usesCodexCLI(thread.provider) && SubagentNicknames::pool().contains(thread.title)
            && !names.contains(thread.title))
            chosen = { thread.title, SubagentNicknames::nextSubagentColorIndex(colors) };
        else
            chosen = SubagentNicknames::nextSubagentNickname(names, colors);
        entry.agentNickname = chosen.nickname;
        entry.agentColorIndex = chosen.colorIndex;
        updated.insert(thread.id, entry);
        names.insert(chosen.nickname);
        colors.insert(chosen.colorIndex);
        changed = true;
    }
    m_metadata.updateEntries(updated);
    return changed;
}

void SidebarController::touchThreadInFolders(const QString &threadID)
{
    const QDateTime now = m_services.clock->now();
    QList<ClaudeThreadFolder> folders = m_sidebar.folders.get();
    for (ClaudeThreadFolder &folder : folders) {
        bool found = false;
        for (ClaudeThreadSummary &thread : folder.threads) {
            if (thread.id != threadID)
                continue;
            thread.modifiedAt = thread.lastUserMessageAt = thread.lastMessageAt = now;
            found = true;
        }
        if (found)
            std::ranges::stable_sort(folder.threads, threadSummaryPrecedes);
    }
    m_sidebar.folders.set(std::move(folders));
}

void SidebarController::saveSidebarCustomizations()
{
    const SidebarState &sidebar = m_sidebar;
    // Our own writes are not news to us (the notifier tells every window at once).
    const QScopedValueRollback saving(m_isSavingCustomizations, true);
    Preferences &preferences = Preferences::instance();
    preferences.set(Preferences::folderTitleOverrides, sidebar.folderTitleOverrides);
    preferences.set(Preferences::threadTitleOverrides, sidebar.threadTitleOverrides);
    preferences.set(Preferences::hiddenFolderProjectPaths, sortedList(sidebar.hiddenFolderProjectPaths));
    preferences.set(Preferences::userAddedFolderProjectPaths, sortedList(sidebar.userAddedFolderProjectPaths));
    preferences.set(Preferences::folderOrder, sidebar.folderOrder);
}

void SidebarController::loadSidebarCustomizations()
{
    SidebarState &sidebar = m_sidebar;
    readStoredCustomizations();
    // Titles kept by older versions as overrides become the threads' custom titles; an override of
    // a thread that has a generated title is dropped.
    const QSet<QString> dropped = m_metadata.adoptTitleOverrides(sidebar.threadTitleOverrides);
    for (const QString &threadID : dropped)
        sidebar.threadTitleOverrides.remove(threadID);
    if (!dropped.isEmpty()) {
        const QScopedValueRollback saving(m_isSavingCustomizations, true);
        Preferences::instance().set(Preferences::threadTitleOverrides, sidebar.threadTitleOverrides);
    }
}

void SidebarController::readStoredCustomizations()
{
    SidebarState &sidebar = m_sidebar;
    const Preferences &preferences = Preferences::instance();
    sidebar.folderTitleOverrides = preferences.value(Preferences::folderTitleOverrides);
    sidebar.threadTitleOverrides = preferences.value(Preferences::threadTitleOverrides);
    const QStringList hidden = preferences.value(Preferences::hiddenFolderProjectPaths);
    sidebar.hiddenFolderProjectPaths = QSet<QString>(hidden.begin(), hidden.end());
    sidebar.userAddedFolderProjectPaths.clear();
    for (const QString &path : preferences.value(Preferences::userAddedFolderProjectPaths)) {
        const QString trimmed = path.trimmed();
        sidebar.userAddedFolderProjectPaths.insert(
            trimmed.isEmpty() ? QString() : TextNormalizers::standardizedDirectoryPath(trimmed));
    }
    sidebar.folderOrder = preferences.value(Preferences::folderOrder);
}

void SidebarController::followStoredCustomizations(const QString &key)
{
    static const QSet<QString> keys{ Preferences::folderTitleOverrides.key, Preferences::threadTitleOverrides.key,
        Preferences::hiddenFolderProjectPaths.key, Preferences::userAddedFolderProjectPaths.key,
        Preferences::folderOrder.key };
    if (m_isSavingCustomizations || !keys.contains(key))
        return;
    readStoredCustomizations();
    followChangesElsewhere();
}

void SidebarController::followChangesElsewhere()
{
    m_sidebar.folders.set(buildSidebarThreadList(applySidebarFolderCustomizations(m_sidebar.folders.get()), true));
    if (const auto &selected = m_conversation.state().selectedThread.get()) {
        if (const auto listed = m_owner.threadSummaryForID(selected->id); listed && *listed != *selected)
            m_conversation.setSelectedThreadSummary(listed);
    }
}

void SidebarController::unhideFolder(const QString &projectPath)
{
    QSet<QString> &hidden = m_sidebar.hiddenFolderProjectPaths;
    const bool removedAsGiven = hidden.remove(projectPath);
    const bool removedStandardized = hidden.remove(TextNormalizers::standardizedDirectoryPath(projectPath.trimmed()));
    if (removedAsGiven || removedStandardized)
        saveSidebarCustomizations();
}

void SidebarController::addProjectToSidebar(const QString &argument)
{
    const QString path = TextNormalizers::standardizedDirectoryPath(argument);
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isDir()) {
        m_session.showStatus(u"Selected path is not a folder"_s);
        return;
    }
    SidebarState &sidebar = m_sidebar;
    const bool listed = std::ranges::any_of(
        sidebar.folders.get(), [&](const ClaudeThreadFolder &folder) { return folder.projectPath == path; });
    const bool wasHidden = sidebar.hiddenFolderProjectPaths.remove(path);
    const bool added = !sidebar.userAddedFolderProjectPaths.contains(path);
    sidebar.userAddedFolderProjectPaths.insert(path);
    if (!listed || wasHidden) {
        sidebar.folderOrder.removeAll(path);
        sidebar.folderOrder.prepend(path);
    }
    saveSidebarCustomizations();
    sidebar.folders.set(applySidebarFolderCustomizations(sidebar.folders.get()));
    if (!m_conversation.state().activeFolderProjectPath.get())
        m_conversation.chooseProject(path);
    if (wasHidden)
        m_session.showStatus(u"Restored project "_s + folderTitleForProjectPath(path));
    else if (!added)
        m_session.showStatus(u"Project already in sidebar"_s);
    else
        m_session.showStatus(u"Added project "_s + folderTitleForProjectPath(path));
}

void SidebarController::resetSidebarCustomizations()
{
    SidebarState &sidebar = m_sidebar;
    sidebar.folderTitleOverrides.clear();
    sidebar.threadTitleOverrides.clear();
    sidebar.hiddenFolderProjectPaths.clear();
    sidebar.folderOrder.clear();
    saveSidebarCustomizations();
    m_owner.reloadSessions();
    m_session.showStatus(u"Sidebar customizations reset"_s);
}

bool SidebarController::isThreadBusy(const QString &threadID) const
{
    return m_conversation.state().loadingThreadID.get() == threadID || m_activity.runIDForThread(threadID).has_value()
        || m_activity.runsElsewhere(threadID);
}

void SidebarController::archiveThread(const ClaudeThreadSummary &thread)
{
    if (isThreadBusy(thread.id))
        return;
    m_metadata.archive(thread.id);
    m_activity.markSeen(thread.id);
    m_sidebar.folders.set(buildSidebarThreadList(m_sidebar.folders.get(), true));

    const ConversationState &conversation = m_conversation.state();
    const auto &selected = conversation.selectedThread.get();
    if (conversation.selectedThreadID.get() == thread.id || (selected && selected->id == thread.id)) {
        m_conversation.clearSelectedThread();
        QList<ClaudeThreadSummary> primaries;
        for (const ClaudeThreadFolder &folder : m_sidebar.folders.get()) {
            for (const ClaudeThreadSummary &listed : folder.threads) {
                if (listed.kind == ClaudeThreadKind::Primary)
                    primaries.append(listed);
            }
        }
        std::ranges::stable_sort(primaries, threadSummaryPrecedes);
        std::optional<ClaudeThreadSummary> next;
        for (const ClaudeThreadSummary &candidate : std::as_const(primaries)) {
            if (candidate.projectPath == thread.projectPath) {
                next = candidate;
                break;
            }
        }
        if (!next && !primaries.isEmpty())
            next = primaries.first();
        if (next && !conversation.isComposingNewThread.get()) {
            m_conversation.setSelectedThreadID(next->id);
            m_owner.selectThread(next->id);
        }
    }
    m_session.showStatus(u"Thread archived"_s);
}

void SidebarController::renameThread(const ClaudeThreadSummary &thread, const QString &title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return;
    m_sidebar.threadTitleOverrides.insert(thread.id, trimmed);
    m_metadata.setCustomTitle(thread.id, trimmed);
    saveSidebarCustomizations();
    m_sidebar.folders.set(applySidebarFolderCustomizations(m_sidebar.folders.get()));
    if (const auto &selected = m_conversation.state().selectedThread.get(); selected && selected->id == thread.id)
        m_conversation.setSelectedThreadSummary(m_owner.threadSummaryForID(thread.id));
    m_session.showStatus(u"Thread renamed to "_s + trimmed);
}
