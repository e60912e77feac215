#pragma once

#include "model/claude_thread_summary.h"
#include "viewmodel/threads/pending_thread_model.h"
#include "viewmodel/threads/sidebar_folder_model.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class Conversation;
class RunActivity;
class ThreadMetadata;
class Threads;

// The thread list of the sidebar (vm.sidebar): the Threads feature's folders and the Conversation's
// new chats, with what the window does to each row (selected, loading, running, unseen).
class SidebarViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    Q_PROPERTY(QString activeFolderProjectPath READ activeFolderProjectPath WRITE setActiveFolderProjectPath NOTIFY
            activeFolderProjectPathChanged)
    Q_PROPERTY(bool showArchivedThreads READ showArchivedThreads WRITE setShowArchivedThreads NOTIFY
            showArchivedThreadsChanged)
    // The folders with their threads (SidebarFolderModel), and the rows of new chats that have no
    // session yet (PendingThreadModel); both change by id.
    Q_PROPERTY(SidebarFolderModel *folders READ folders CONSTANT)
    Q_PROPERTY(PendingThreadModel *pendingThreads READ pendingThreads CONSTANT)
    // While no thread is listed: why, when the visibility age alone leaves threads out (how many,
    // and where to change it); empty otherwise.
    Q_PROPERTY(QString hiddenThreadsNote READ hiddenThreadsNote NOTIFY hiddenThreadsNoteChanged)

public:
    SidebarViewModel(Threads &threads, Conversation &conversation, const RunActivity &activity,
        const ThreadMetadata &metadata, QObject *parent);

    QString activeFolderProjectPath() const;
    void setActiveFolderProjectPath(const QString &value);
    bool showArchivedThreads() const;
    void setShowArchivedThreads(bool value);
    SidebarFolderModel *folders() const { return m_folders; }
    PendingThreadModel *pendingThreads() const { return m_pendingThreads; }
    QString hiddenThreadsNote() const;

    // An empty id clears the selection.
    Q_INVOKABLE void selectThread(const QString &threadID);
    Q_INVOKABLE void selectComposingContext(const QString &composingContextID);
    Q_INVOKABLE void startNewThread(const QString &projectPath);
    // Loads a thread's latest messages ahead of a likely selection (hovering a row).
    Q_INVOKABLE void prefetchThread(const QString &threadID);
    Q_INVOKABLE void archiveThread(const QString &threadID);
    Q_INVOKABLE void renameThread(const QString &threadID, const QString &title);
    Q_INVOKABLE void reloadSessions();
    Q_INVOKABLE void resetSidebarCustomizations();
    // Adds a folder to the sidebar by hand: a path, or the folder a folder dialog chose.
    Q_INVOKABLE void addProjectToSidebar(const QString &path);

Q_SIGNALS:
    void activeFolderProjectPathChanged();
    void showArchivedThreadsChanged();
    void hiddenThreadsNoteChanged();

private:
    QList<SidebarFolderRow> folderRows() const;
    SidebarThreadRow threadRow(const ClaudeThreadSummary &thread) const;
    void refreshFolders();
    void refreshPendingThreads();

    Threads &m_threads;
    Conversation &m_conversation;
    const RunActivity &m_activity;
    const ThreadMetadata &m_metadata;
    SidebarFolderModel *m_folders = nullptr;
    PendingThreadModel *m_pendingThreads = nullptr;
};
