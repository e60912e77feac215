#pragma once

#include "model/ai_provider.h"
#include "model/chat_message.h"
#include "model/claude_thread_summary.h"
#include "model/pending_sidebar_thread.h"
#include "viewmodel/chats/chat_deck_item.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// What a card shows of a chat's content beyond its listing entry, as the window's chats read it:
// the counts and image revision that stamp a card, and the content queries asked only when a chat's
// card is built anew (messages, previews, providers, image paths). GUI thread.
class ChatCardContent
{
public:
    virtual ~ChatCardContent();

    // Threads.
    // The live count when the thread is shown and loaded, else its message-cache entry's, else 0.
    virtual qint64 messageCountForThread(const QString &threadID) const = 0;
    bool hasMessagesForThread(const QString &threadID) const { return messageCountForThread(threadID) > 0; }
    // Raised whenever the thread's preview images change; 0 when never.
    virtual qint64 chatImageRevision(const QString &threadID) const = 0;
    virtual QStringList imagePathsForThread(const QString &threadID) const = 0;

    // New chats, by their composing context.
    virtual qint64 messageCountForComposingContext(const QUuid &contextID) const = 0;
    virtual QList<ChatMessage> messagesForComposingContext(const QUuid &contextID) const = 0;
    // The providers seen in its messages and pending run, first appearance first; may be empty.
    virtual QList<AIProvider> providersForComposingContext(const QUuid &contextID) const = 0;
    // The text of the chat-list preview of its latest message; none when there is none.
    virtual std::optional<QString> messagePreviewForComposingContext(const QUuid &contextID) const = 0;
    virtual QStringList imagePathsForComposingContext(const QUuid &contextID) const = 0;
    // The id of the model option the window has selected.
    virtual QString selectedModelID() const = 0;
};

// The change stamp of one chat: while it is equal, the card built earlier for the chat still
// stands, and its previews, image paths and providers are not worked out again.
struct ChatDeckItemStamp {
    qint64 messageCount = 0;
    qint64 loadedMessageCount = 0;
    qint64 imageRevision = 0;
    QDateTime lastMessageAt;
    QString title;
    QString folderTitle;
    bool hasLoadedPreview = false;

    bool operator==(const ChatDeckItemStamp &) const = default;
};

// The cards built so far, by item id, with the stamp each was built under. One serves every window
// of the process (shared()); GUI thread only. It grows with the chats seen and is pruned to the
// chats of a deck pass once it holds more than 32 cards and over twice as many as the pass built.
class ChatDeckItemMemo
{
public:
    struct Entry {
        ChatDeckItemStamp stamp;
        ChatDeckItem item;
    };

    static ChatDeckItemMemo &shared();

    const Entry *find(const QString &id) const;
    void store(const QString &id, ChatDeckItemStamp stamp, ChatDeckItem item);
    void prune(const QSet<QString> &builtIDs);
    qsizetype size() const { return m_entries.size(); }
    bool contains(const QString &id) const { return m_entries.contains(id); }

private:
    QHash<QString, Entry> m_entries;
};

namespace ChatDeckItems {

// Every pending chat and every primary thread of the window, newest activity first. Reuses the
// memo's card of every chat whose stamp is unchanged, builds the others, then prunes the memo.
QList<ChatDeckItem> buildChatDeckItems(const QList<PendingSidebarThread> &pendingChats,
    const QList<ClaudeThreadFolder> &folders, const ChatCardContent &content,
    ChatDeckItemMemo &memo = ChatDeckItemMemo::shared());

// The card of a pending chat, built from the window's answers about its composing context.
ChatDeckItem makePendingChatDeckItem(
    const PendingSidebarThread &chat, const QString &id, const ChatCardContent &content);

// Newest `lastMessageAt` first; equal times by id in plain string order. Stable.
void sortChatDeckItems(QList<ChatDeckItem> &items);

// The latest answer after the last user message: the first plain assistant text or finished run
// summary, walking back, that is not blank without its object replacement characters; cut to 800
// characters. None when the last message is the user's or no answer has text.
std::optional<QString> latestAssistantPreview(const QList<ChatMessage> &messages);

// The latest user message's text in the same cleaned form; empty when there is none.
QString latestUserPreview(const QList<ChatMessage> &messages);

} // namespace ChatDeckItems
