#pragma once

#include "model/ai_provider.h"
#include "model/chat_message.h"
#include "model/claude_effort.h"
#include "model/claude_thread_summary.h"
#include "model/pending_sidebar_thread.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The window's chats, read at once: its pending new chats and its threads by project folder, in
// display order, whether a thread-list refresh is running, and, while no thread is listed because
// the visibility age leaves every thread out, how many and where to change it (empty otherwise).
struct ChatDeckListing {
    QList<PendingSidebarThread> pendingChats;
    QList<ClaudeThreadFolder> folders;
    bool isRefreshing = false;
    QString hiddenThreadsNote;
};

// What the window shows, read at once: the selected thread (by id, and its summary when listed),
// whether a new chat is composed and in which composing context, and the render id of what the
// conversation pane shows ("none" for nothing).
struct ChatDeckSelection {
    std::optional<QString> threadID;
    std::optional<ClaudeThreadSummary> thread;
    bool isComposingNewThread = false;
    std::optional<QUuid> composingContextID;
    QString conversationRenderID = QStringLiteral("none");

    // The window composes a new chat in the pending chat's composing context.
    bool isPendingThreadActive(const PendingSidebarThread &chat) const
    {
        return isComposingNewThread && composingContextID && *composingContextID == chat.composingContextID;
    }
};

// What the chat deck reads of its window and asks of it: the window's chats (its threads by
// project folder and its pending new chats), which of them run or wait for the user, what the
// window shows, and the few operations a card or a header button starts. The window's view model
// implements it; the deck never reaches the view model otherwise. GUI thread only.
//
// Reads are cheap and answer from memory; the content queries (messages, previews, providers,
// image paths) are asked only when a chat's card is built anew.
class ChatDeckWindow : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ChatDeckWindow() override;

    // The chats.
    virtual ChatDeckListing listing() const = 0;

    // Threads.
    // The live count when the thread is shown and loaded, else its message-cache entry's, else 0.
    virtual qint64 messageCountForThread(const QString &threadID) const = 0;
    bool hasMessagesForThread(const QString &threadID) const { return messageCountForThread(threadID) > 0; }
    // Raised whenever the thread's preview images change; 0 when never.
    virtual qint64 chatImageRevision(const QString &threadID) const = 0;
    virtual QStringList imagePathsForThread(const QString &threadID) const = 0;
    // A run of the thread finished and the user has not looked at it yet.
    virtual bool isUnseenCompletedThread(const QString &threadID) const = 0;
    // The thread's messages, as loaded in the window, end with a run cut short when the application
    // ended (InterruptedRun::endsWithInterruptedRun, the rule its conversation shows); for a thread
    // not loaded, its latest stored run was (AgentRunStore::latestRunInterrupted).
    virtual bool endsWithInterruptedRun(const QString &threadID) const = 0;
    virtual bool hasPendingPlanRequestForThread(const QString &threadID) const = 0;
    virtual bool hasPendingPermissionRequestForThread(const QString &threadID) const = 0;
    // Loading, bound to a run here, or run by another window.
    virtual bool isThreadBusy(const QString &threadID) const = 0;
    // The energy tint of the thread's current run (another window's run included); none without one.
    virtual std::optional<ReasoningEnergyTint> runActivityForThread(const QString &threadID) const = 0;

    // New chats, by their composing context.
    virtual qint64 messageCountForComposingContext(const QUuid &contextID) const = 0;
    virtual QList<ChatMessage> messagesForComposingContext(const QUuid &contextID) const = 0;
    // The providers seen in its messages and pending run, first appearance first; may be empty.
    virtual QList<AIProvider> providersForComposingContext(const QUuid &contextID) const = 0;
    // The text of the chat-list preview of its latest message; none when there is none.
    virtual std::optional<QString> messagePreviewForComposingContext(const QUuid &contextID) const = 0;
    virtual QStringList imagePathsForComposingContext(const QUuid &contextID) const = 0;
    virtual bool hasPendingPlanRequestForPendingThread(const PendingSidebarThread &chat) const = 0;
    virtual bool hasPendingPermissionRequestForPendingThread(const PendingSidebarThread &chat) const = 0;
    virtual bool hasPendingRunForComposingContext(const QUuid &contextID) const = 0;
    virtual std::optional<ReasoningEnergyTint> runActivityForComposingContext(const QUuid &contextID) const = 0;
    // The id of the model option the window has selected.
    virtual QString selectedModelID() const = 0;

    // What the window shows.
    virtual ChatDeckSelection selection() const = 0;
    // The render id the conversation pane uses for a thread; none for a blank id.
    virtual std::optional<QString> conversationRenderIDForThread(const QString &threadID) const = 0;
    // The selected thread's project, else the active folder, else the first folder's, else the
    // process's working folder.
    virtual QString currentProjectPath() const = 0;

    // Operations.
    virtual void selectThread(const QString &threadID) = 0;
    virtual void selectComposingContext(const PendingSidebarThread &chat) = 0;
    // Loads the thread's messages into the message cache in the background unless it is shown or
    // cached already.
    virtual void prefetchThread(const QString &threadID) = 0;
    // Hides the thread from the sidebar and the deck; its transcript stays.
    virtual void archiveThread(const ClaudeThreadSummary &thread) = 0;
    // The folder a new chat starts in (remembered for the next start).
    virtual void setActiveFolderProjectPath(const QString &projectPath) = 0;
    virtual void startNewThread(const QString &projectPath) = 0;
    // Adds a folder to the thread list (or restores a hidden one); the window reports the outcome.
    virtual void addProjectToSidebar(const QString &folderPath) = 0;
    // Stores the trimmed title as the thread's custom title; a blank title changes nothing.
    virtual void renameThread(const ClaudeThreadSummary &thread, const QString &title) = 0;

Q_SIGNALS:
    // Something the deck reads may have changed. Sent as often as the window likes; the deck
    // throttles.
    void changed();
};
