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
class SoundRequests;
class Messages;
class Session;
class Conversation;
class QObject;
class Threads;
class ThreadMetadata;
struct Services;
class ThreadTitleController;
class Settings;

// After a run ended, the thread list is read again from the agents' transcripts so that the run's
// thread shows its new state: a new chat's session is found and takes over the chat (selected
// when the user still looks at the chat), a hand-off's new thread is linked to the thread it
// continues, the selection and the active folder are repaired, the thread is marked completed and
// its answer announced once. The transcripts are read on a thread of their own. GUI thread.
class PostRunRefresh
{
public:
    PostRunRefresh(const Settings &settings, Conversation &conversation, RunActivity &activity, SoundRequests &sounds,
        const Messages &messages, Session &session, const Services &services, ThreadTitleController &titles,
        QObject *window, Threads &threads, ThreadMetadata &metadata);

    // Now minus the list's age limit in days; none without a limit.
    std::optional<QDateTime> threadVisibilityCutoffDate() const;

    void rebuildThreadList(const PostRunRefreshInputs &inputs);

    // Marks the thread finished: unseen and dated in this window unless it is selected here.
    void markThreadCompleted(const QString &threadID);

    // Announces the thread's final answer (read from its transcript) with the chime and one
    // notification, unless it was announced already.
    void announceThreadCompletion(const QString &threadID, const QList<ClaudeThreadFolder> &folders);

private:
    void applyThreadList(const PostRunRefreshInputs &inputs, const QList<ClaudeThreadFolder> &loaded);

    const Settings &m_settings;
    Conversation &m_conversation;
    RunActivity &m_activity;
    SoundRequests &m_sounds;
    const Messages &m_messages;
    Session &m_session;
    const Services &m_services;
    ThreadTitleController &m_titles;
    QObject *m_window;
    Threads &m_threads;
    ThreadMetadata &m_metadata;
};
