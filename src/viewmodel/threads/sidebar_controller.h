#pragma once

#include "model/claude_thread_summary.h"
#include "threads/sidebar_rules.h"

#include <QList>
#include <QSet>
#include <QString>

class Conversation;
class RunActivity;
class Settings;
class Threads;
struct SidebarState;
class Messages;
class Session;
class ThreadMetadata;
struct Services;

// The sidebar's folders and threads: the user's customizations (folder titles and order, hidden
// and added folders, thread titles, archive, rename, reset), the visibility limits, hand-off
// folding, subagent threads under their parents with their nicknames and colours, and a thread
// moving to the top of its folder when it gets a message. Part of the thread list; GUI thread.
class SidebarController
{
public:
    SidebarController(Threads &owner, SidebarState &sidebar, const Services &services, Session &session,
        Settings &settings, ThreadMetadata &metadata, RunActivity &activity, Messages &messages,
        Conversation &conversation);

    SidebarRules::Customizations customizations() const;
    QList<ClaudeThreadFolder> applySidebarFolderCustomizations(const QList<ClaudeThreadFolder> &folders) const;
    QString folderTitleForProjectPath(const QString &projectPath) const;

    // The listed folders after the visibility limits and hand-off folding. With isFinalLoad off
    // (cached and partial lists) every thread named as a predecessor is folded; with it on only
    // those whose successor is listed or being created by a running hand-off.
    QList<ClaudeThreadFolder> buildSidebarThreadList(const QList<ClaudeThreadFolder> &folders, bool isFinalLoad);
    // How many primary threads of customized folders the list would show with no visibility age
    // and no count limit (archived ones as the list shows them, hand-off predecessors folded).
    int countListablePrimaryThreads(const QList<ClaudeThreadFolder> &customized) const;
    // Gives every subagent thread a nickname and colour unique under its parent; saves once.
    // Returns whether any thread got one.
    bool assignSubagentNicknames(const QList<ClaudeThreadFolder> &folders);
    // Shows a built list: its subagent threads get their nicknames and it becomes the folders,
    // unless it lists exactly what is shown, which leaves the folders and every view of them as
    // they are (the usage counts, which depend on the time, are made again).
    void showThreadList(const QList<ClaudeThreadFolder> &list);
    // The thread's dates become now and it moves to the top of its folder.
    void touchThreadInFolders(const QString &threadID);

    void saveSidebarCustomizations();
    // Another window saved a sidebar key (a user-defaults key; others are ignored): this window
    // takes the stored customizations, so its next save keeps that change.
    void followStoredCustomizations(const QString &key);
    // The list again with what other windows changed (titles, archived threads, customizations).
    void followChangesElsewhere();
    // Start-up: the customizations from the user defaults (after thread-metadata.json is loaded,
    // whose custom titles take over the older title overrides).
    void loadSidebarCustomizations();

    void unhideFolder(const QString &projectPath);
    // A folder the user added by hand: listed first, shown again when it was hidden, and made the
    // active folder when none is; the outcome goes to the status line. A path that names no folder
    // only says so; a blank one does nothing.
    void addProjectToSidebar(const QString &path);
    void resetSidebarCustomizations();
    void archiveThread(const ClaudeThreadSummary &thread);
    void renameThread(const ClaudeThreadSummary &thread, const QString &title);

    // Loading, or bound to a run of this window or of another window of the process.
    bool isThreadBusy(const QString &threadID) const;

private:
    // The five sidebar keys as stored.
    void readStoredCustomizations();

    Threads &m_owner;
    SidebarState &m_sidebar;
    const Services &m_services;
    Session &m_session;
    Settings &m_settings;
    ThreadMetadata &m_metadata;
    RunActivity &m_activity;
    Messages &m_messages;
    Conversation &m_conversation;
    bool m_isSavingCustomizations = false;
};
