#include "viewmodel/threads/sidebar_view_model.h"

#include "runs/sidebar_rules.h"
#include "viewmodel/base/face_values.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/conversation/selection_controller.h"
#include "viewmodel/threads/pending_thread_model.h"
#include "viewmodel/threads/sidebar_controller.h"
#include "viewmodel/threads/sidebar_folder_model.h"
#include "viewmodel/window/window_state.h"

using namespace FaceValues;

namespace {

SidebarThreadRow threadRow(const ClaudeThreadSummary &thread, const WindowState &state)
{
    const ThreadMetadataEntry entry = state.metadata.threadMetadata.threads.value(thread.id);
    const QString &id = thread.id;
    return SidebarThreadRow{ .id = id,
        .sessionID = thread.sessionID,
        .title = thread.title,
        .preview = thread.preview,
        .projectPath = thread.projectPath,
        .provider = thread.provider,
        .modifiedAt = thread.modifiedAt,
        .lastUserMessageAt = thread.lastUserMessageAt,
        .lastMessageAt = thread.lastMessageAt,
        .messageCount = thread.messageCount,
        .isSubagent = thread.kind == ClaudeThreadKind::Subagent,
        .depth = thread.kind == ClaudeThreadKind::Subagent ? 1 : 0,
        .parentThreadID = {},
        .nickname = entry.agentNickname.value_or(QString()),
        .colorIndex = entry.agentColorIndex ? int(((*entry.agentColorIndex % 15) + 15) % 15) : -1,
        .isArchived = entry.isArchived.value_or(false),
        .isSelected = state.conversation.selectedThreadID.get() == id,
        .isLoading = state.conversation.loadingThreadID.get() == id,
        .isRunning = state.activity.activeThreadIDs.get().contains(id),
        .isUnseen = state.activity.unseenCompletedThreadIDs.get().contains(id),
        .revision = 0 };
}

} // namespace

SidebarViewModel::SidebarViewModel(WindowState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_folders(new SidebarFolderModel(this))
    , m_pendingThreads(new PendingThreadModel(this))
{
    m_state.sidebar.activeFolderProjectPath.addListener([this] { Q_EMIT activeFolderProjectPathChanged(); });
    m_state.sidebar.showArchivedThreads.addListener([this] { Q_EMIT showArchivedThreadsChanged(); });

    const auto folders = [this] { refreshFolders(); };
    m_state.sidebar.folders.addListener(folders);
    m_state.sidebar.activeFolderProjectPath.addListener(folders);
    m_state.conversation.selectedThreadID.addListener(folders);
    m_state.conversation.loadingThreadID.addListener(folders);
    m_state.activity.activeThreadIDs.addListener(folders);
    m_state.activity.unseenCompletedThreadIDs.addListener(folders);
    const auto pending = [this] { refreshPendingThreads(); };
    m_state.sidebar.pendingSidebarThreads.addListener(pending);
    m_state.conversation.isComposingNewThread.addListener(pending);
    m_state.conversation.activeComposingContextID.addListener(pending);
    m_state.activity.activeThreadIDs.addListener(pending);
}

void SidebarViewModel::attach(
    SidebarController &sidebar, SelectionController &selection, ComposingContextController &contexts)
{
    m_sidebar = &sidebar;
    m_selection = &selection;
    m_contexts = &contexts;
}

QList<SidebarFolderRow> SidebarViewModel::folderRows(const WindowState &state)
{
    const QList<ClaudeThreadFolder> &folders = state.sidebar.folders.get();
    const std::optional<QString> &active = state.sidebar.activeFolderProjectPath.get();
    QList<SidebarFolderRow> rows;
    rows.reserve(folders.size());
    for (const ClaudeThreadFolder &folder : folders) {
        SidebarFolderRow row{ .id = folder.id,
            .title = folder.title,
            .projectPath = folder.projectPath,
            .threadCount = int(folder.threads.size()),
            .isActive = active == folder.projectPath,
            .containsSelection = false,
            .revision = 0,
            .threads = {} };
        // Each primary thread, then its subagent threads oldest first.
        QHash<QString, QList<const ClaudeThreadSummary *>> subagentsBySession;
        QList<const ClaudeThreadSummary *> orphans;
        QSet<QString> sessions;
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.kind == ClaudeThreadKind::Primary)
                sessions.insert(thread.sessionID);
        }
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.kind != ClaudeThreadKind::Subagent)
                continue;
            const QString parent = thread.parentSessionID.value_or(QString()).trimmed();
            if (sessions.contains(parent))
                subagentsBySession[parent].append(&thread);
            else
                orphans.append(&thread);
        }
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.kind != ClaudeThreadKind::Primary)
                continue;
            row.threads.append(threadRow(thread, state));
            row.containsSelection = row.containsSelection || row.threads.last().isSelected;
            QList<const ClaudeThreadSummary *> subagents = subagentsBySession.take(thread.sessionID);
            std::ranges::stable_sort(subagents, [&](const ClaudeThreadSummary *a, const ClaudeThreadSummary *b) {
                return SidebarRules::subagentThreadPrecedes(*a, thread.sessionID, *b, thread.sessionID);
            });
            for (const ClaudeThreadSummary *subagent : std::as_const(subagents)) {
                SidebarThreadRow subagentRow = threadRow(*subagent, state);
                subagentRow.parentThreadID = thread.id;
                row.containsSelection = row.containsSelection || subagentRow.isSelected;
                row.threads.append(std::move(subagentRow));
            }
        }
        for (const ClaudeThreadSummary *orphan : std::as_const(orphans))
            row.threads.append(threadRow(*orphan, state));
        rows.append(std::move(row));
    }
    return rows;
}

void SidebarViewModel::refreshFolders()
{
    m_folders->setFolders(folderRows(m_state));
}

void SidebarViewModel::refreshPendingThreads()
{
    QList<PendingThreadRow> rows;
    const ConversationState &conversation = m_state.conversation;
    for (const PendingSidebarThread &pending : m_state.sidebar.pendingSidebarThreads.get()) {
        rows.append(PendingThreadRow{ .id = pending.id,
            .composingContextID = pending.composingContextID.toString(QUuid::WithoutBraces).toUpper(),
            .title = pending.title,
            .modelID = pending.modelID,
            .folderTitle = pending.folderTitle,
            .projectPath = pending.projectPath,
            .modifiedAt = pending.modifiedAt,
            .isSelected = conversation.isComposingNewThread.get()
                && conversation.activeComposingContextID.get() == pending.composingContextID,
            .isRunning = m_state.activity.pendingRunByComposingContext.contains(pending.composingContextID),
            .revision = 0 });
    }
    m_pendingThreads->setRows(std::move(rows));
}

void SidebarViewModel::selectThread(const QString &threadID)
{
    if (m_selection)
        m_selection->selectThread(optionalText(threadID));
}

void SidebarViewModel::selectComposingContext(const QString &composingContextID)
{
    const QUuid contextID = QUuid::fromString(composingContextID);
    if (m_contexts && !contextID.isNull())
        m_contexts->selectComposingContext(contextID);
}

void SidebarViewModel::startNewThread(const QString &projectPath)
{
    if (m_contexts)
        m_contexts->startNewThread(projectPath);
}

void SidebarViewModel::prefetchThread(const QString &threadID)
{
    if (m_selection)
        m_selection->prefetchThread(threadID, true);
}

void SidebarViewModel::archiveThread(const QString &threadID)
{
    for (const ClaudeThreadFolder &folder : m_state.sidebar.folders.get()) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.id == threadID && m_sidebar)
                return m_sidebar->archiveThread(ClaudeThreadSummary(thread));
        }
    }
}

void SidebarViewModel::renameThread(const QString &threadID, const QString &title)
{
    for (const ClaudeThreadFolder &folder : m_state.sidebar.folders.get()) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.id == threadID && m_sidebar)
                return m_sidebar->renameThread(ClaudeThreadSummary(thread), title);
        }
    }
}

void SidebarViewModel::reloadSessions()
{
    if (m_sidebar)
        m_sidebar->reloadSessions();
}

void SidebarViewModel::resetSidebarCustomizations()
{
    if (m_sidebar)
        m_sidebar->resetSidebarCustomizations();
}

void SidebarViewModel::addProjectToSidebar(const QString &path)
{
    if (m_sidebar)
        m_sidebar->addProjectToSidebar(path);
}

void SidebarViewModel::addProjectFolder(const QUrl &folder)
{
    if (folder.isLocalFile())
        addProjectToSidebar(folder.toLocalFile());
}

QString SidebarViewModel::activeFolderProjectPath() const
{
    const auto &v = m_state.sidebar.activeFolderProjectPath.get();
    return v.value_or(QString());
}

void SidebarViewModel::setActiveFolderProjectPath(const QString &value)
{
    m_state.sidebar.activeFolderProjectPath.set(optionalText(value));
}

bool SidebarViewModel::showArchivedThreads() const
{
    const auto &v = m_state.sidebar.showArchivedThreads.get();
    return v;
}

void SidebarViewModel::setShowArchivedThreads(bool value)
{
    m_state.sidebar.showArchivedThreads.set(value);
}
