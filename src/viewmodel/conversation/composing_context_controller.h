#pragma once

#include "model/claude_thread_summary.h"
#include "model/context_key.h"
#include "model/pending_sidebar_thread.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class Conversation;
class MessageCacheController;
class Messages;
class RunActivity;
class Session;
class ThreadMetadata;
struct ConversationState;

// New chats without an agent session yet (composing contexts): their keys and render ids, opening
// and showing them, choosing their project, the composer drafts per context, the sidebar rows of
// the ones that were sent from and their binding to the thread their session became, and the new
// chat a window opens with. Part of the conversation; GUI thread.
class ComposingContextController
{
public:
    ComposingContextController(Conversation &owner, ConversationState &conversation, RunActivity &activity,
        Messages &messages, Session &session, ThreadMetadata &metadata, MessageCacheController &cache);

    // "draft:<UUID>" while composing, "thread:<id>" with a thread selected; none otherwise.
    std::optional<QString> currentComposerContextKey() const;
    std::optional<QString> conversationRenderIDForThread(const QString &threadID) const;
    QString currentConversationRenderID() const;
    void carryConversationRenderID(const QUuid &contextID, const QString &threadID);

    void startNewThread(const QString &projectPath, const QString &folderTitle);
    void selectComposingContext(const QUuid &contextID);
    void selectNewChatProject(const ClaudeThreadFolder &folder);

    // The composer's text kept as the draft of the conversation on screen, and the draft handed
    // back to the composer when a conversation is entered.
    void saveComposerDraft(const QString &text);
    void restoreComposerDraft();

    // Pending sidebar rows, newest first.
    void rebuildPendingSidebarThreads();
    // Binds every pending row whose session is among the listed threads to its thread; switches
    // the window to the thread when its chat is the one shown, without touching the messages.
    void mergeComposingContextsIntoSidebar(const QList<ClaudeThreadFolder> &folders);
    void bindPendingRunToThread(const QUuid &contextID, const QString &threadID);
    // What the composing context had that its thread now owns: its pending run, its render id,
    // the plan answers shown ahead of the transcript, and (through the owner's signal) its requests.
    void handOverToThread(const QUuid &contextID, const QString &threadID);

    // The first reload of a window opens a new chat in the remembered project (or the current
    // one, whose project the first list with a primary thread may then choose).
    void restoreInitialComposingContext(const QString &projectPath, const QString &folderTitle, bool remembered);
    void applyInitialProjectSelection(const QList<ClaudeThreadFolder> &folders);
    // The project a new chat opened in when the window last closed, while it exists.
    static std::optional<QString> rememberedProjectPath();
    // The selected thread's project, else the active folder.
    std::optional<QString> currentProjectPath() const;

    static QString draftKey(const QUuid &contextID) { return ContextKey::ofDraft(contextID); }
    static QString threadKey(const QString &threadID) { return ContextKey::ofThread(threadID); }

private:
    Conversation &m_owner;
    ConversationState &m_conversation;
    RunActivity &m_activity;
    Messages &m_messages;
    Session &m_session;
    ThreadMetadata &m_metadata;
    MessageCacheController &m_cache;
};
