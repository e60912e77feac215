#pragma once

#include "model/claude_thread_summary.h"
#include "model/pending_sidebar_thread.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class RunActivity;
class Messages;
class Session;
class MessageCacheController;
class ThreadMetadata;
struct WindowOperations;
struct WindowState;

// New chats without an agent session yet (composing contexts): their keys and render ids, opening
// and showing them, choosing their project, the composer drafts per context, the sidebar rows of
// the ones that were sent from and their binding to the thread their session became, and the new
// chat a window opens with. No state of its own; GUI thread.
class ComposingContextController
{
public:
    ComposingContextController(WindowState &state, RunActivity &activity, Messages &messages, Session &session,
        WindowOperations &operations, ThreadMetadata &metadata, MessageCacheController &cache);

    // "draft:<UUID>" while composing, "thread:<id>" with a thread selected; none otherwise.
    std::optional<QString> currentComposerContextKey() const;
    std::optional<QString> conversationRenderIDForThread(const QString &threadID) const;
    QString currentConversationRenderID() const;
    void carryConversationRenderID(const QUuid &contextID, const QString &threadID);

    void startNewThread(const QString &projectPath);
    void selectComposingContext(const QUuid &contextID);
    std::optional<QString> newChatProjectTitle() const;
    void selectNewChatProject(const ClaudeThreadFolder &folder);

    void saveComposerDraft();
    void restoreComposerDraft();

    // Pending sidebar rows, newest first.
    void rebuildPendingSidebarThreads();
    // Binds every pending row whose session is among the listed threads to its thread; switches
    // the window to the thread when its chat is the one shown, without touching `messages`.
    void mergeComposingContextsIntoSidebar(const QList<ClaudeThreadFolder> &folders);
    void bindPendingRunToThread(const QUuid &contextID, const QString &threadID);

    // The first reload of a window opens a new chat in the remembered project (or the current
    // one, whose project the first list with a primary thread may then choose).
    void restoreInitialComposingContext();
    void applyInitialProjectSelection();
    // The project folder of the current context, never empty.
    QString currentProjectPath() const;

    static QString draftKey(const QUuid &contextID);
    // The user-defaults key of the project new chats open in at start-up.
    static constexpr QLatin1StringView lastActiveProjectPathKey{ "lastActiveProjectPath" };
    static QString threadKey(const QString &threadID) { return QStringLiteral("thread:") + threadID; }

private:
    QString folderTitleForProjectPath(const QString &projectPath) const;

    WindowState &m_state;
    RunActivity &m_activity;
    Messages &m_messages;
    Session &m_session;
    WindowOperations &m_operations;
    ThreadMetadata &m_metadata;
    MessageCacheController &m_cache;
};
