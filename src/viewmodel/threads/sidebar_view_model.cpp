#include "viewmodel/threads/sidebar_view_model.h"

#include "model/uuid_text.h"
#include "threads/sidebar_rules.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/base/face_values.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/threads/pending_thread_model.h"
#include "viewmodel/threads/sidebar_folder_model.h"
#include "viewmodel/threads/threads.h"

using namespace FaceValues;

SidebarThreadRow SidebarViewModel::threadRow(const ClaudeThreadSummary &thread) const
{
    const ThreadMetadataEntry entry = m_metadata.state().threadMetadata.threads.value(thread.id);
    const ConversationState &conversation = m_conversation.state();
    const RunActivityState &activity = m_activity.state();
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
        .isSelected = conversation.selectedThreadID.get() == id,
        .isLoading = conversation.loadingThreadID.get() == id,
        .isRunning = activity.activeThreadIDs.get().contains(id),
        .isUnseen = activity.unseenCompletedThreadIDs.get().contains(id),
        .revision = 0 };
}

SidebarViewModel::SidebarViewModel(Threads &threads, Conversation &conversation, const RunActivity &activity,
    const ThreadMetadata &metadata, QObject *parent)
    : QObject(parent)
    , m_threads(threads)
    , m_conversation(conversation)
    , m_activity(activity)
    , m_metadata(metadata)
    , m_folders(new SidebarFolderModel(this))
    , m_pendingThreads(new PendingThreadModel(this))
{
    const ConversationState &conversationState = conversation.state();
    const RunActivityState &activityState = activity.state();
    conversationState.activeFolderProjectPath.addListener([this] { Q_EMIT activeFolderProjectPathChanged(); });
    threads.state().showArchivedThreads.addListener([this] { Q_EMIT showArchivedThreadsChanged(); });
    threads.state().hiddenThreadsNote.addListener([this] { Q_EMIT hiddenThreadsNoteChanged(); });

    const auto folders = [this] { refreshFolders(); };
    threads.state().folders.addListener(folders);
    conversationState.activeFolderProjectPath.addListener(folders);
    conversationState.selectedThreadID.addListener(folders);
    conversationState.loadingThreadID.addListener(folders);
    activityState.activeThreadIDs.addListener(folders);
    activityState.unseenCompletedThreadIDs.addListener(folders);
    const auto pending = [this] { refreshPendingThreads(); };
    conversationState.pendingSidebarThreads.addListener(pending);
    conversationState.isComposingNewThread.addListener(pending);
    conversationState.activeComposingContextID.addListener(pending);
    activityState.activeThreadIDs.addListener(pending);
}

QList<SidebarFolderRow> SidebarViewModel::folderRows() const
{
    const QList<ClaudeThreadFolder> &folders = m_threads.state().folders.get();
    const std::optional<QString> &active = m_conversation.state().activeFolderProjectPath.get();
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
            row.threads.append(threadRow(thread));
            row.containsSelection = row.containsSelection || row.threads.last().isSelected;
            QList<const ClaudeThreadSummary *> subagents = subagentsBySession.take(thread.sessionID);
            std::ranges::stable_sort(subagents, [&](const ClaudeThreadSummary *a, const ClaudeThreadSummary *b) {
                return SidebarRules::subagentThreadPrecedes(*a, thread.sessionID, *b, thread.sessionID);
            });
            for (const ClaudeThreadSummary *subagent : std::as_const(subagents)) {
                SidebarThreadRow subagentRow = threadRow(*subagent);
                subagentRow.parentThreadID = thread.id;
                row.containsSelection = row.containsSelection || subagentRow.isSelected;
                row.threads.append(std::move(subagentRow));
            }
        }
        for (const ClaudeThreadSummary *orphan : std::as_const(orphans))
            row.threads.append(threadRow(*orphan));
        rows.append(std::move(row));
    }
    return rows;
}

void SidebarViewModel::refreshFolders()
{
    m_folders->setFolders(folderRows());
}

void SidebarViewModel::refreshPendingThreads()
{
    QList<PendingThreadRow> rows;
    const ConversationState &conversation = m_conversation.state();
    for (const PendingSidebarThread &pending : conversation.pendingSidebarThreads.get()) {
        rows.append(PendingThreadRow{ .id = pending.id,
            .composingContextID = UuidText::text(pending.composingContextID),
            .title = pending.title,
            .modelID = pending.modelID,
            .folderTitle = pending.folderTitle,
            .projectPath = pending.projectPath,
            .modifiedAt = pending.modifiedAt,
            .isSelected = conversation.isComposingNewThread.get()
                && conversation.activeComposingContextID.get() == pending.composingContextID,
            .isRunning = m_activity.state().pendingRunByComposingContext.contains(pending.composingContextID),
            .revision = 0 });
    }
    m_pendingThreads->setRows(std::move(rows));
}

void SidebarViewModel::selectThread(const QString &threadID)
{
    m_threads.selectThread(optionalText(threadID));
}

void SidebarViewModel::selectComposingContext(const QString &composingContextID)
{
    const QUuid contextID = QUuid::fromString(composingContextID);
    if (!contextID.isNull())
        m_conversation.selectComposingContext(contextID);
}

void SidebarViewModel::startNewThread(const QString &projectPath)
{
    m_threads.startNewThread(projectPath);
}

void SidebarViewModel::prefetchThread(const QString &threadID)
{
    m_threads.prefetchThread(threadID, true);
}

void SidebarViewModel::archiveThread(const QString &threadID)
{
    if (const std::optional<ClaudeThreadSummary> thread = m_threads.threadSummaryForID(threadID))
        m_threads.archiveThread(*thread);
}

void SidebarViewModel::renameThread(const QString &threadID, const QString &title)
{
    if (const std::optional<ClaudeThreadSummary> thread = m_threads.threadSummaryForID(threadID))
        m_threads.renameThread(*thread, title);
}

void SidebarViewModel::reloadSessions()
{
    m_threads.reloadSessions();
}

void SidebarViewModel::resetSidebarCustomizations()
{
    m_threads.resetSidebarCustomizations();
}

void SidebarViewModel::addProjectToSidebar(const QString &path)
{
    m_threads.addProjectToSidebar(path);
}

QString SidebarViewModel::activeFolderProjectPath() const
{
    return m_conversation.state().activeFolderProjectPath.get().value_or(QString());
}

void SidebarViewModel::setActiveFolderProjectPath(const QString &value)
{
    m_conversation.setActiveFolder(optionalText(value));
}

bool SidebarViewModel::showArchivedThreads() const
{
    return m_threads.state().showArchivedThreads.get();
}

QString SidebarViewModel::hiddenThreadsNote() const
{
    return m_threads.state().hiddenThreadsNote.get();
}

void SidebarViewModel::setShowArchivedThreads(bool value)
{
    m_threads.setShowArchivedThreads(value);
}
