#pragma once

#include "model/ai_provider.h"
#include "model/claude_thread_summary.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// What a finished run's thread-list refresh needs to know, captured when the run ended.
struct PostRunRefreshInputs {
    std::optional<QDateTime> modifiedSince; // the thread list's age limit
    std::optional<QString> sessionID; // the session the run reported
    AIProvider provider = AIProvider::Claude;
    std::optional<QString> threadID; // the thread it ran in; none for a new chat
    bool startedInComposingContext = false;
    std::optional<QUuid> composingContextID;
    QUuid runID;
    QString projectPath;
    std::optional<QString> alreadyCompletedThreadID; // marked completed by the run's end already
};

class RunActivity;
class SoundCues;
class Messages;
class Session;
class ComposingContextController;
class MessageCacheController;
class QObject;
class SelectionController;
class SessionListLoader;
class SidebarController;
class ThreadMetadata;
struct Services;
struct WindowOperations;
struct WindowState;

// After a run ended, the thread list is read again from the agents' transcripts so that the run's
// thread shows its new state: a new chat's session is found and takes over the chat (selected
// when the user still looks at the chat), a hand-off's new thread is linked to the thread it
// continues, the selection and the active folder are repaired, the thread is marked completed and
// its answer announced once. The transcripts are read on a thread of their own. GUI thread.
class PostRunRefresh
{
public:
    // The thread list's parts the refresh works with.
    struct ThreadListControllers {
        SidebarController *sidebar = nullptr;
        SelectionController *selection = nullptr;
        ComposingContextController *contexts = nullptr;
        MessageCacheController *cache = nullptr;
        SessionListLoader *loader = nullptr;
        ThreadMetadata *metadata = nullptr;
    };

    PostRunRefresh(WindowState &state, RunActivity &activity, SoundCues &sounds, const Messages &messages,
        Session &session, const Services &services, WindowOperations &operations, QObject *window,
        ThreadListControllers threadList, std::function<void(const QString &threadID)> markThreadCompleted);

    // Now minus the list's age limit in days; none without a limit.
    std::optional<QDateTime> threadVisibilityCutoffDate() const;

    void rebuildThreadList(const PostRunRefreshInputs &inputs);

    // Announces the thread's final answer (read from its transcript) with the chime and one
    // notification, unless it was announced already.
    void announceThreadCompletion(const QString &threadID, const QList<ClaudeThreadFolder> &folders);

private:
    void applyThreadList(const PostRunRefreshInputs &inputs, const QList<ClaudeThreadFolder> &loaded);
    // The loaded folders as the sidebar lists them, published.
    QList<ClaudeThreadFolder> rebuildFolders(const QList<ClaudeThreadFolder> &loaded);
    // A new chat's draft becomes the thread its session made: its messages, run, render id,
    // Gauntlet flag and model go over; with `select` the window switches to the thread.
    void bindComposingContextToThread(
        const ClaudeThreadSummary &thread, bool select, const std::optional<QUuid> &contextID);

    WindowState &m_state;
    RunActivity &m_activity;
    SoundCues &m_sounds;
    const Messages &m_messages;
    Session &m_session;
    const Services &m_services;
    WindowOperations &m_operations;
    QObject *m_window;
    ThreadListControllers m_threadList;
    std::function<void(const QString &threadID)> m_markThreadCompleted;
};
