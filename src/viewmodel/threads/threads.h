#pragma once

#include "model/claude_thread_summary.h"
#include "viewmodel/threads/sidebar_state.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Conversation;
class HandoffLinkController;
class Messages;
class RunActivity;
class Session;
class SessionListLoader;
class Settings;
class SidebarController;
class ThreadMetadata;
struct Services;

// The thread list of the sidebar: the agents' sessions listed as threads in project folders (read
// from their transcripts in up to three phases), the user's customizations of the folders and
// threads, hand-off folding, subagent threads under their parents, the warm-up of the threads the
// user may open next, and the thread list's polling while runs are active. The only writer of
// SidebarState. It hands the conversation the threads the user opens. GUI thread; every read runs
// on a worker thread.
class Threads : public QObject
{
    Q_OBJECT

public:
    Threads(const Services &services, Session &session, Settings &settings, ThreadMetadata &metadata,
        RunActivity &activity, Messages &messages, Conversation &conversation, QObject *parent = nullptr);
    ~Threads() override;

    const SidebarState &state() const { return m_state; }

    // --- Look-ups ---

    std::optional<ClaudeThreadSummary> threadSummaryForID(const QString &threadID) const;
    std::optional<ClaudeThreadSummary> threadSummaryIncludingAbsorbed(const QString &threadID) const;
    // The threads a thread continues through hand-offs, nearest first; a loop ends the chain.
    QList<ClaudeThreadSummary> predecessorThreadSummaries(const ClaudeThreadSummary &thread) const;
    QString folderTitleForProjectPath(const QString &projectPath) const;
    // The project folder of the conversation on screen: the selected thread's, the active folder,
    // the first listed folder; empty when there is none (never the process's working folder).
    QString currentProjectPath() const;
    // Loading, or bound to a run of this window.
    bool isThreadBusy(const QString &threadID) const;

    // --- Opening threads and new chats ---

    // Selects a thread (none: nothing, or the chat being composed), shows it and warms the threads
    // the user may open next.
    void selectThread(const std::optional<QString> &threadID);
    // Prefetches one thread's latest messages (hover, chat deck, notch cards).
    void prefetchThread(const QString &threadID, bool includeImagePreviews);
    // Opens a new chat in a project folder.
    void startNewThread(const QString &projectPath);

    // --- The list ---

    // Starts a reload unless signed out or one is running; returns at once.
    void reloadSessions();
    // Start-up: the customizations from the user defaults (after thread-metadata.json).
    void loadSidebarCustomizations();
    // A list read after a run, shown as the sidebar lists it; the list.
    QList<ClaudeThreadFolder> showLoadedList(const QList<ClaudeThreadFolder> &loaded);
    // The id to select after a full load: the previous one or its only listed hand-off successor
    // (which inherits its render id), else the most recent primary thread unless a new chat is
    // being composed.
    std::optional<QString> resolveSelectionAfterReload(const std::optional<QString> &previousID,
        const QSet<QString> &listedIDs, const QList<ClaudeThreadFolder> &folders);
    // The thread's dates become now and it moves to the top of its folder.
    void touchThreadInFolders(const QString &threadID);
    void unhideFolder(const QString &projectPath);
    void addProjectToSidebar(const QString &path);
    void resetSidebarCustomizations();
    void archiveThread(const ClaudeThreadSummary &thread);
    void renameThread(const ClaudeThreadSummary &thread, const QString &title);
    void setShowArchivedThreads(bool show);
    // A hand-off's successor is listed under its predecessor's title unless it has one.
    void setTitleOverrideIfMissing(const QString &threadID, const QString &title);
    // A thread another window runs, which this list lacks, goes first in its folder (the folder is
    // added when the list has none).
    void listThreadOfPeer(const ClaudeThreadFolder &theirFolder, const ClaudeThreadSummary &thread);
    // A generated title shows in the list (and for the selected thread).
    void showThreadTitle(const QString &threadID, const QString &title);

    // The image paths found in a thread's transcripts; the thread's image revision rises when they
    // changed (true).
    bool setChatImagePaths(const QString &threadID, const QStringList &paths);

    // The thread list's polling while runs are active, so that the subagents a run spawns appear
    // under their parents: every 2.5 s while the window is signed in and a run works.
    void startPollingIfNeeded();
    static constexpr std::chrono::milliseconds pollingPeriod{ 2500 };
    bool isPolling() const { return m_pollingTask.isRunning(); }

    SidebarController &sidebar() { return *m_sidebar; }
    SessionListLoader &loader() { return *m_loader; }

Q_SIGNALS:
    // A reload listed the threads anew (titles are generated for those without one).
    void threadListLoaded(const QList<ClaudeThreadFolder> &folders);
    // The list was shown again unchanged (the usage counts depend on the time).
    void threadListShownAgain();

private:
    void pollOnce(const TaskHandle &task);
    void warmVisibleThreads(const std::optional<QString> &selectedThreadID);
    void signedOut();

    friend class SidebarController;
    friend class SessionListLoader;

    const Services &m_services;
    Session &m_session;
    Settings &m_settings;
    ThreadMetadata &m_metadata;
    RunActivity &m_activity;
    Conversation &m_conversation;
    SidebarState m_state;
    std::unique_ptr<SidebarController> m_sidebar;
    std::unique_ptr<SessionListLoader> m_loader;
    TaskHandle m_pollingTask;
};
