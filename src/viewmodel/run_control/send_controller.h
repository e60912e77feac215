#pragma once

#include "model/claude_thread_summary.h"
#include "viewmodel/conversation/conversation_state.h"
#include "viewmodel/run_views/follow_up.h"

#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class Threads;
class ComposerController;
class SourceControl;
class Conversation;
class RunActivity;
class SoundRequests;
class Messages;
class Session;
class ConversationContext;
class MessageViews;
class QObject;
class RunCleanupController;
class RunDiffController;
class RunFinishController;
class Runs;
class Settings;
class ThreadMetadata;
struct Services;
class PermissionRequestController;
class TranscriptSyncController;

// The road of one message into a run: the composer's Send and Stop, and sendMessage, which every
// new run goes through (the composer, follow-ups, deferred sends). A send is refused, deferred
// while its thread loads, or accepted: then it resolves the thread or new chat, provider, model,
// effort, permission mode, session and folder, assembles the prompt, registers the run in the run
// table, shows the user's message and the run's card at once, and starts the run task with a
// fresh event buffer. It never waits. Also the deferred send, the hand-off successor link and the
// readers of the conversation on screen. GUI thread.
class SendController
{
public:
    SendController(Runs &runs, Conversation &conversation, RunActivity &activity, SoundRequests &sounds,
        Messages &messages, Session &session, const Services &services, PermissionRequestController &permissions,
        TranscriptSyncController &transcripts, Threads &threads, const SourceControl &git, Settings &settings,
        ThreadMetadata &metadata, RunDiffController &diffs, RunFinishController &finish, RunCleanupController &cleanup,
        const MessageViews &views, const ConversationContext &context, ComposerController &composer);

    void sendFromComposer();
    void stopFromComposer();
    void sendMessage(const SendMessageRequest &request);

    // Runs the send stored while `threadID` loaded, when that thread is selected and loaded now.
    void performDeferredThreadSend(const QString &threadID);
    // The conversation on screen changed: a deferred send of another thread is dropped.
    void dropDeferredSendOfOtherThread();

    // The thread of the session when one is given, else the selected one.
    std::optional<ClaudeThreadSummary> threadSummaryForSend(const std::optional<QString> &sessionID) const;
    // The listed thread of selectedThreadID, else selectedThread.
    std::optional<ClaudeThreadSummary> selectedThreadSummary() const;
    // The thread is the selected one (no thread and no selection count as equal).
    bool isThreadSelected(const std::optional<ClaudeThreadSummary> &thread) const;

    // The conversation on screen, as ConversationContext reads it.
    std::optional<QString> currentSessionID() const;
    std::optional<ClaudeThreadSummary> threadSummaryForSession(const QString &sessionID) const;
    std::optional<QUuid> runIDForThread(const QString &threadID) const;
    std::optional<QUuid> pendingRunIDForActiveComposingContext() const;
    bool hasActiveRunInCurrentContext() const;
    // The folder of the new chat being composed, from its pending sidebar row.
    std::optional<QString> activeComposingContextProjectPath() const;

private:
    bool isSelectedModelReasoningEnabled() const;
    QList<ChatMessage> threadMessages(const ClaudeThreadSummary &thread) const;
    bool threadUsedComputerUseSkill(const ClaudeThreadSummary &thread) const;

    // A send that waits for its thread to finish loading.
    struct DeferredThreadSend {
        QString targetThreadID;
        SendMessageRequest request;
    };

    Runs &m_runs;
    Conversation &m_conversation;
    RunActivity &m_activity;
    SoundRequests &m_sounds;
    Messages &m_messages;
    Session &m_session;
    const Services &m_services;
    PermissionRequestController &m_permissions;
    TranscriptSyncController &m_transcripts;
    Threads &m_threads;
    ComposerController &m_composer;
    const SourceControl &m_git;
    Settings &m_settings;
    ThreadMetadata &m_metadata;
    RunDiffController &m_diffs;
    RunFinishController &m_finish;
    RunCleanupController &m_cleanup;
    const MessageViews &m_views;
    const ConversationContext &m_context;
    // Dropped when the conversation on screen is no longer its thread.
    std::optional<DeferredThreadSend> m_deferredThreadSend;
};
