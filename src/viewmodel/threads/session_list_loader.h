#pragma once

#include "model/claude_thread_summary.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class RunActivity;
class Settings;
class Session;
class Conversation;
class SidebarController;
class Threads;
struct SidebarState;
struct Services;

// The reload of the thread list from the agents' transcripts, in up to three phases: the
// thread-summary cache shown at once when the window lists nothing yet, the scan's partial lists
// merged in while it runs, then the final list, after which everything the window keeps per thread
// is pruned to the listed threads and the selection is kept, followed through a hand-off, or chosen.
// GUI thread; both loads run on worker threads.
class SessionListLoader
{
public:
    SessionListLoader(Threads &owner, SidebarState &sidebar, const Services &services, Session &session,
        Settings &settings, RunActivity &activity, Conversation &conversation, SidebarController &sidebarController);

    // Starts a reload unless signed out or one is running; returns at once.
    void reloadSessions();
    void cancelVisibleThreadWarmup();

    // A thread selected after a prefetch of its latest messages, one turn of the event loop later,
    // when it is still the selected id.
    void reselectThreadAfterPrefetch(const QString &threadID);

    // The id to select after a full load: the previous one or its only listed hand-off successor
    // (which inherits its render id), else the most recent primary thread unless a new chat is
    // being composed.
    std::optional<QString> resolveSelectionAfterReload(const std::optional<QString> &previousID,
        const QSet<QString> &listedIDs, const QList<ClaudeThreadFolder> &folders);

private:
    void applyCachedList(const QList<ClaudeThreadFolder> &cached);
    void startFreshPhase(const std::optional<QDateTime> &cutoff, const std::optional<QString> &snapshot);
    void mergePartialList(const QList<ClaudeThreadFolder> &partial);
    void applyFinalList(const QList<ClaudeThreadFolder> &loaded, const std::optional<QString> &snapshot);
    // Whether every thread of a partial list is listed as it was in the list last loaded.
    bool repeatsLoadedList(const QList<ClaudeThreadFolder> &partial);
    // With an empty list under a visibility age: counts in the background the threads that the age
    // alone leaves out and, when there are some, says so (SidebarState::hiddenThreadsNote).
    void countThreadsHiddenByAge();

    Threads &m_owner;
    SidebarState &m_state;
    const Services &m_services;
    Session &m_session;
    Settings &m_settings;
    RunActivity &m_activity;
    Conversation &m_conversation;
    SidebarController &m_sidebar;
    // The list the cache or the last scan gave, and its threads by id (made when a partial list
    // first needs them).
    QList<ClaudeThreadFolder> m_loaded;
    QHash<QString, const ClaudeThreadSummary *> m_loadedByID;
    // Raised by every reload: a count of hidden threads from an earlier one is dropped.
    quint64 m_reloadGeneration = 0;
};
