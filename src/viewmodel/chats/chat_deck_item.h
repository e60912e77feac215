#pragma once

#include "model/ai_provider.h"
#include "model/claude_thread_summary.h"
#include "model/pending_sidebar_thread.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <variant>

// One chat of a window as a card of the chat deck, the recent-chats panel and the notch pill: a
// snapshot taken when it was built, never changed afterwards. Copies share the one snapshot, so
// lists of items cost a reference count per item to copy. Lists of items are compared by `id`
// only; items have no equality of their own.
class ChatDeckItem
{
public:
    // The chat behind the card: a listed thread, or a new chat whose session does not exist yet
    // (known to the window by its composing context).
    using Source = std::variant<ClaudeThreadSummary, PendingSidebarThread>;

    struct Fields {
        Source source;
        QList<AIProvider> providers; // never empty
        QString id; // "thread:" + thread id, or "pending:" + pending chat id
        QString title;
        QString preview; // the latest user message
        QString assistantPreview; // the latest answer
        QString latestMessagePreview; // what the card shows as the latest message
        QStringList latestImagePaths;
        QString folderTitle;
        QString projectPath; // the key of the folder filters
        QDateTime lastMessageAt; // the primary sort key
    };

    ChatDeckItem();
    ChatDeckItem(Fields fields);

    const Source &source() const { return m_fields->source; }
    const QList<AIProvider> &providers() const { return m_fields->providers; }
    const QString &id() const { return m_fields->id; }
    const QString &title() const { return m_fields->title; }
    const QString &preview() const { return m_fields->preview; }
    const QString &assistantPreview() const { return m_fields->assistantPreview; }
    const QString &latestMessagePreview() const { return m_fields->latestMessagePreview; }
    const QStringList &latestImagePaths() const { return m_fields->latestImagePaths; }
    const QString &folderTitle() const { return m_fields->folderTitle; }
    const QString &projectPath() const { return m_fields->projectPath; }
    const QDateTime &lastMessageAt() const { return m_fields->lastMessageAt; }

    const ClaudeThreadSummary *thread() const { return std::get_if<ClaudeThreadSummary>(&m_fields->source); }
    const PendingSidebarThread *pending() const { return std::get_if<PendingSidebarThread>(&m_fields->source); }
    // Both are copies of one built snapshot (an item the memo handed out again).
    bool isSameSnapshot(const ChatDeckItem &other) const { return m_fields == other.m_fields; }

private:
    std::shared_ptr<const Fields> m_fields;
};

Q_DECLARE_METATYPE(ChatDeckItem)

namespace ChatDeckItemID {
QString forThread(const QString &threadID);
QString forPending(const QString &pendingID);
} // namespace ChatDeckItemID

// What a card's status badge says, most urgent first.
enum class ChatDeckStatus {
    Working, // a run or a load is in progress
    NeedsResponse, // a plan question or a finished plan waits for the user
    NeedsApproval, // a permission request waits for the user
    Completed, // a run finished and the user has not looked at it yet
    Interrupted, // the latest run was cut short when the application ended, as its card says
    Done, // nothing is pending
};

// "Working", "Needs your response", "Needs approval", "Completed", "Interrupted", "Done".
QString chatDeckStatusTitle(ChatDeckStatus status);

// The conversation behind a card, apart from the card's data: a thread by its id, a new chat by
// its composing context. Equal when both case and payload are equal.
struct ChatDeckConversation {
    std::variant<QString, QUuid> target; // thread id, or composing context id

    static ChatDeckConversation of(const ChatDeckItem::Source &source);
    bool operator==(const ChatDeckConversation &) const = default;
};

size_t qHash(const ChatDeckConversation &conversation, size_t seed = 0);

// One folder pill of the deck. Identified by `id`, the folders' project path (empty is a path like
// any other).
struct ChatDeckFolderFilter {
    QString id;
    QString title;
    QDateTime lastActivityAt; // the latest activity among the folder's items

    bool operator==(const ChatDeckFolderFilter &) const = default;
};
