#pragma once

#include "model/agent_run_record.h"
#include "model/chat_message.h"
#include "model/claude_thread_summary.h"
#include "viewmodel/conversation/conversation_state.h"
#include "viewmodel/conversation/message_cache_state.h"
#include "viewmodel/metadata/thread_metadata.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

class ComposingContextController;
class MessageCacheController;
class Messages;
class RunActivity;
class SelectionController;
class Session;
class Settings;
struct Services;

// The conversation on screen: which one it is (a listed thread, or a new chat without a session
// yet), its load from the agents' transcripts, the messages of threads shown before (the message
// cache), the new chats with their messages, sessions and sidebar rows, the project the window
// works in, and what each conversation keeps for the composer (its draft and steer queue). The only
// writer of ConversationState and MessageCacheState; the thread list above it hands in the threads
// it shows. What the conversation shows becomes the Messages' rows.
//
// What the features above it add to a conversation (a run's card, a peer's run, a deferred send,
// a git refresh) they do when it tells them (the signals). GUI thread; reads on worker threads.
class Conversation : public QObject
{
    Q_OBJECT

public:
    Conversation(const Services &services, Session &session, Settings &settings, ThreadMetadata &metadata,
        RunActivity &activity, Messages &messages, QObject *parent = nullptr);
    ~Conversation() override;

    const ConversationState &state() const { return m_state; }
    const MessageCacheState &cache() const { return m_cache; }

    static constexpr qsizetype selectionPrefetchWindow = 140;
    static constexpr qsizetype hoverPrefetchWindow = 96;
    // The status line while the selected thread loads.
    static QString loadingThreadStatus() { return QStringLiteral("Loading thread..."); }

    // --- Which conversation is on screen ---

    // Selects a thread (none: nothing, or the chat being composed) and shows its messages: the
    // listed thread of the id (none: the id is not listed), with the threads it continues through
    // hand-offs, oldest last.
    void selectThread(const std::optional<QString> &threadID, const std::optional<ClaudeThreadSummary> &listed,
        const QList<ClaudeThreadSummary> &predecessors);
    // Reads the thread's transcripts in full on a worker thread and shows them when it is still
    // selected; overtakes any load running.
    void startSelectedThreadLoad(const ClaudeThreadSummary &thread, const QList<ClaudeThreadSummary> &predecessors);
    // The selected thread's summary as the list shows it now (a title, a date), or the selected id
    // set without a load (the list follows a hand-off or picks a thread that loads next).
    void setSelectedThreadSummary(const std::optional<ClaudeThreadSummary> &thread);
    void setSelectedThreadID(const std::optional<QString> &threadID);
    // The selected thread and its messages go (it was archived, or nothing is listed).
    void clearSelectedThread();
    void setLoadingThread(const std::optional<QString> &threadID);
    // The chat on screen becomes the listed thread its session made, without reading it again: the
    // thread is selected, the new chat is left, the messages shown are kept as its cache and the
    // composer gets the thread's draft.
    void adoptThread(const ClaudeThreadSummary &thread);
    // A hand-off's successor thread takes the place of its predecessor on screen.
    void followHandoff(const QString &predecessorID, const ClaudeThreadSummary &successor);
    // The thread on screen as the list shows it now; with leaveNewChat the new chat it came from is
    // left. The messages shown are kept as its cache.
    void updateShownThread(const ClaudeThreadSummary &thread, bool leaveNewChat);
    // The project new chats open in (it is remembered for the next start).
    void setActiveFolder(const std::optional<QString> &projectPath);
    // The user chose the project the window works in (the project's views follow it).
    void chooseProject(const QString &projectPath);
    // Another window's run of the thread on screen shows as that window shows it.
    void showPeerMessages(const QString &threadID, const QList<ChatMessage> &messages);
    // The context size the conversation's transcript reported.
    void setContextTokens(std::optional<qint64> tokens);
    // The response backdrop's height as the transcript on screen measured it; changes of 1 point
    // or less are dropped, a report of another transcript is ignored.
    void updateBackdropHeight(const QString &renderID, double height);
    // The send animation of a user message; a message that replaced the optimistic one keeps it.
    void setSendLiftOff(const ComposerSendLiftOff &liftOff);

    // "draft:<UUID>" while composing, "thread:<id>" with a thread selected; none otherwise.
    std::optional<QString> currentComposerContextKey() const;
    // The identity of the conversation on show: the selected thread's render id (a new chat keeps
    // its own once its run made it a thread), "draft:<UUID>" for a new chat, else "none".
    QString currentConversationRenderID() const;
    // The project of the conversation on screen: the selected thread's, else the active folder.
    std::optional<QString> currentProjectPath() const;
    // The render ids of the threads no longer listed go; a thread the list followed through a
    // hand-off inherits its predecessor's.
    void pruneRenderIDs(const QSet<QString> &listedIDs, const QHash<QString, ClaudeThreadSummary> &absorbed);
    void inheritRenderID(const QString &fromThreadID, const QString &toThreadID);

    // --- New chats (composing contexts) ---

    void startNewThread(const QString &projectPath, const QString &folderTitle);
    // The id of the new chat on screen, made when it has none yet.
    QUuid ensureComposingContext();
    void selectComposingContext(const QUuid &contextID);
    // The project of the new chat on screen, for a folder the user picked (a new chat when the one
    // on screen already has messages).
    void selectNewChatProject(const ClaudeThreadFolder &folder);
    // The first reload of a window opens a new chat in the remembered project (else in the
    // fallback, whose project the first list with a primary thread may then choose).
    bool needsInitialComposingContext() const { return m_state.needsInitialComposingContext; }
    static std::optional<QString> rememberedProjectPath();
    void restoreInitialComposingContext(const QString &projectPath, const QString &folderTitle, bool remembered);
    void applyInitialProjectSelection(const QList<ClaudeThreadFolder> &folders);
    // Binds every new chat whose session is among the listed threads to its thread; switches the
    // window to the thread when its chat is the one shown, without touching the messages.
    void mergeComposingContextsIntoSidebar(const QList<ClaudeThreadFolder> &folders);
    // A new chat's run became its thread's: its messages, run, render id, Gauntlet flag and model go
    // over to the thread; with `select` the window shows the thread, its draft and steer queue too.
    void bindComposingContextToThread(const ClaudeThreadSummary &thread, bool select, const QUuid &contextID);
    // A new chat's run was sent: its sidebar row, made when the chat has none.
    void registerPendingRow(const QUuid &contextID, const PendingSidebarThread &row);
    // A new chat's session became known, or was left (its run gone).
    void setComposingSession(const QUuid &contextID, const QString &sessionID);
    // The new chat's session, messages and sidebar row go, and without keepDraft its draft and
    // steer queue (its run was cancelled, or the thread list took it over).
    void dropComposingContext(const QUuid &contextID, bool keepDraft);
    // The messages of a new chat that is not on screen.
    void appendToComposingContext(const QUuid &contextID, const ChatMessage &message);
    void setComposingMessages(const QUuid &contextID, const QList<ChatMessage> &messages);
    // The new chat's card of a run, in place (the list shown is kept in step while on screen).
    void replaceComposingCard(const QUuid &contextID, const ChatMessage &card, qsizetype shownRow);
    void removeFromComposingContext(const QUuid &contextID, const QString &messageID);
    void insertIntoComposingContextBeforeRunCard(
        const QUuid &contextID, const ChatMessage &message, const QString &runID);
    QList<ChatMessage> messagesOfComposingContext(const QUuid &contextID) const;
    void rebuildPendingSidebarThreads();
    // Every new chat goes (the window's runs are torn down).
    void dropAllComposingContexts();

    // --- What each conversation keeps for the composer ---

    // The composer's text of the conversation on screen, kept as its draft while the user types.
    void saveDraft(const QString &text);
    QString draft(const QString &contextKey) const { return m_state.composerDraftByContextKey.value(contextKey); }
    void setSteerQueue(const QString &contextKey, const QList<PendingSteerInstruction> &queue);
    // The drafts and steer queues of conversations no longer listed go.
    void pruneContextEntries(const QSet<QString> &listedIDs);

    // --- The message cache ---

    void updateCachedThreadMessages(const QString &threadID, const QList<ChatMessage> &messages, bool keepAll);
    void removeCachedThread(const QString &threadID);
    // Keeps only the cache entries of listed threads.
    void pruneCaches(const QSet<QString> &listedIDs);
    // Reads about the latest `window` messages of the thread into the cache unless a full read is
    // cached; one prefetch per thread at a time. While the thread is selected, loading and shown
    // empty, its last 48 messages are shown.
    void prefetchThreadMessages(const ClaudeThreadSummary &thread, qsizetype window, bool includeImagePreviews);
    // Warm-up of a thread the user may open next (hover, neighbours): its latest messages, or the
    // image previews of what is cached.
    void prefetchThread(const ClaudeThreadSummary &thread, qsizetype window, bool includeImagePreviews);
    // A tail of a thread's messages a watch read, unless the cache holds its whole history.
    void writeTailToCache(const QString &threadID, const QList<ChatMessage> &messages,
        std::optional<qint64> cliContextInputTokens, const std::optional<TranscriptFileSignature> &signature);
    // A whole history read again (the selected thread's watch): it becomes the thread's cache entry;
    // the messages to show (the feedback typed meanwhile included).
    QList<ChatMessage> cacheWholeHistory(const ClaudeThreadSummary &thread, const ThreadMetadata::Presented &loaded,
        std::optional<qint64> cliContextInputTokens, const std::optional<TranscriptFileSignature> &signature);
    // The messages with the feedback typed in the thread that its transcript does not hold yet.
    QList<ChatMessage> withOptimisticPlanAnswers(const QList<ChatMessage> &messages, const QString &threadID) const;
    // The thread's cached and shown messages take the labels its metadata holds now.
    void refreshPresentation(const QString &threadID);
    // Typed feedback shown in its conversation before the agent's transcript holds it; false when
    // the same text is there already.
    bool addOptimisticPlanAnswer(const PendingPermissionTarget &target, const ChatMessage &message);
    void clearOptimisticPlanAnswers();
    void cancelPrefetch(const QString &threadID);

    // Its parts, for the features built beside it.
    SelectionController &selection() { return *m_selection; }
    MessageCacheController &messageCache() { return *m_messageCache; }
    ComposingContextController &contexts() { return *m_contexts; }

Q_SIGNALS:
    // A thread is about to be selected (the windows' runs are followed anew first).
    void selecting();
    // The user left the conversation of this run.
    void conversationLeft(const QUuid &runID);
    // The conversation on screen changed to another thread, a new chat, or none.
    void shownConversationChanged();
    // A thread's messages were shown (from the cache, a load, a prefetch): what a run of it shows
    // that its transcript does not hold yet goes on top.
    void threadShown(const QString &threadID);
    // The selected thread's load is complete (a send that waited for it may go).
    void threadLoaded(const ClaudeThreadSummary &thread);
    // A prefetch put a thread's latest messages in the cache (what a card's or a circle's preview of
    // it reads).
    void threadMessagesPrefetched(const QString &threadID);
    // A load merged the run records its transcripts and the run store hold (also of a thread no
    // longer selected by then).
    void runRecordsLoaded(const QList<AgentRunRecord> &records, const QString &projectPath);
    // The project of the conversation on screen may be another (a new chat, a loaded thread).
    void projectContextChanged();
    // The composer's context was entered: its text becomes the context's draft.
    void composerContextEntered(const QString &draft);
    // A new chat's composing context became the listed thread of its session: what belonged to the
    // context belongs to the thread from now on.
    void composingContextBecameThread(const QUuid &contextID, const QString &threadID);

private:
    void signedOut();

    ThreadMetadata &m_metadata;
    RunActivity &m_activity;
    Messages &m_messages;
    ConversationState m_state;
    MessageCacheState m_cache;
    std::unique_ptr<MessageCacheController> m_messageCache;
    std::unique_ptr<ComposingContextController> m_contexts;
    std::unique_ptr<SelectionController> m_selection;
};
