#pragma once

#include "model/chat_message.h"
#include "viewmodel/chats/chat_deck_item.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class ChatDeckWindow;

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
QList<ChatDeckItem> buildChatDeckItems(
    const ChatDeckWindow &window, ChatDeckItemMemo &memo = ChatDeckItemMemo::shared());

// Only the chats that are working, wait for the user or finished unseen, in the same order, for
// the notch pill. Never prunes the memo.
QList<ChatDeckItem> buildFloatingChatItems(
    const ChatDeckWindow &window, ChatDeckItemMemo &memo = ChatDeckItemMemo::shared());

// The card of a pending chat, built from the window's answers about its composing context.
ChatDeckItem makePendingChatDeckItem(const PendingSidebarThread &chat, const QString &id, const ChatDeckWindow &window);

// Newest `lastMessageAt` first; equal times by id in plain string order. Stable.
void sortChatDeckItems(QList<ChatDeckItem> &items);

// The latest answer after the last user message: the first plain assistant text or finished run
// summary, walking back, that is not blank without its object replacement characters; cut to 800
// characters. None when the last message is the user's or no answer has text.
std::optional<QString> latestAssistantPreview(const QList<ChatMessage> &messages);

// The latest user message's text in the same cleaned form; empty when there is none.
QString latestUserPreview(const QList<ChatMessage> &messages);

} // namespace ChatDeckItems
