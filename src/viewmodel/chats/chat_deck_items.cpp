#include "viewmodel/chats/chat_deck_items.h"

#include "model/visible_characters.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype previewLength = 800;
constexpr qsizetype memoPruneThreshold = 32;

// The text without object replacement characters, trimmed and cut to 800 characters.
QString cleanedPreview(const QString &text)
{
    QString cleaned = text;
    cleaned.remove(QChar(0xFFFC));
    cleaned = cleaned.trimmed();
    return cleaned.size() > previewLength ? VisibleCharacters::prefix(cleaned, previewLength) : cleaned;
}

ChatDeckItemStamp pendingStamp(const PendingSidebarThread &chat, const ChatCardContent &content)
{
    const qint64 count = content.messageCountForComposingContext(chat.composingContextID);
    return { count, count, 0, chat.modifiedAt, chat.title, chat.folderTitle, count > 0 };
}

ChatDeckItemStamp threadStamp(
    const ClaudeThreadSummary &thread, const ClaudeThreadFolder &folder, const ChatCardContent &content)
{
    return { thread.messageCount, content.messageCountForThread(thread.id), content.chatImageRevision(thread.id),
        thread.lastMessageAt, thread.title, folder.title, content.hasMessagesForThread(thread.id) };
}

ChatDeckItem makeThreadItem(const ClaudeThreadSummary &thread, const ClaudeThreadFolder &folder, const QString &id,
    const ChatCardContent &content)
{
    return ChatDeckItem::Fields{
        .source = thread,
        .providers = { thread.provider },
        .id = id,
        .title = thread.title,
        .preview = thread.latestUserPreview,
        .assistantPreview = thread.latestAssistantPreview,
        .latestMessagePreview
        = thread.latestAssistantPreview.isEmpty() ? thread.latestUserPreview : thread.latestAssistantPreview,
        .latestImagePaths = content.imagePathsForThread(thread.id),
        .folderTitle = folder.title,
        .projectPath = folder.projectPath,
        .lastMessageAt = thread.lastMessageAt,
    };
}

// The memo's card when its stamp still holds, else a new one stored in the memo.
template <typename Make>
const ChatDeckItem &memoised(ChatDeckItemMemo &memo, const QString &id, const ChatDeckItemStamp &stamp, Make make)
{
    if (const ChatDeckItemMemo::Entry *entry = memo.find(id); entry && entry->stamp == stamp)
        return entry->item;
    memo.store(id, stamp, make());
    return memo.find(id)->item;
}

} // namespace

ChatCardContent::~ChatCardContent() = default;

ChatDeckItemMemo &ChatDeckItemMemo::shared()
{
    static ChatDeckItemMemo memo;
    return memo;
}

const ChatDeckItemMemo::Entry *ChatDeckItemMemo::find(const QString &id) const
{
    const auto entry = m_entries.constFind(id);
    return entry == m_entries.constEnd() ? nullptr : &entry.value();
}

void ChatDeckItemMemo::store(const QString &id, ChatDeckItemStamp stamp, ChatDeckItem item)
{
    m_entries.insert(id, Entry{ std::move(stamp), std::move(item) });
}

void ChatDeckItemMemo::prune(const QSet<QString> &builtIDs)
{
    if (m_entries.size() <= memoPruneThreshold || 2 * builtIDs.size() >= m_entries.size())
        return;
    m_entries.removeIf([&](const auto &entry) { return !builtIDs.contains(entry.key()); });
}

namespace ChatDeckItems {

QList<ChatDeckItem> buildChatDeckItems(const QList<PendingSidebarThread> &pendingChats,
    const QList<ClaudeThreadFolder> &folders, const ChatCardContent &content, ChatDeckItemMemo &memo)
{
    QSet<QString> built;
    QList<ChatDeckItem> items;
    for (const PendingSidebarThread &chat : pendingChats) {
        const QString id = ChatDeckItemID::forPending(chat.id);
        built.insert(id);
        items.append(memoised(memo, id, pendingStamp(chat, content),
            [&] { return ChatDeckItems::makePendingChatDeckItem(chat, id, content); }));
    }
    for (const ClaudeThreadFolder &folder : folders) {
        for (const ClaudeThreadSummary &thread : folder.threads) {
            if (thread.kind == ClaudeThreadKind::Subagent)
                continue;
            const QString id = ChatDeckItemID::forThread(thread.id);
            built.insert(id);
            items.append(memoised(memo, id, threadStamp(thread, folder, content),
                [&] { return makeThreadItem(thread, folder, id, content); }));
        }
    }
    sortChatDeckItems(items);
    memo.prune(built);
    return items;
}

ChatDeckItem makePendingChatDeckItem(
    const PendingSidebarThread &chat, const QString &id, const ChatCardContent &content)
{
    const QUuid context = chat.composingContextID;
    QList<AIProvider> providers = content.providersForComposingContext(context);
    if (providers.isEmpty())
        providers = { providerForModelID(content.selectedModelID()) };
    const QList<ChatMessage> messages = content.messagesForComposingContext(context);
    const QString preview = latestUserPreview(messages);
    const QString assistantPreview = latestAssistantPreview(messages).value_or(QString());
    const QString latest = content.messagePreviewForComposingContext(context).value_or(
        assistantPreview.isEmpty() ? preview : assistantPreview);
    return ChatDeckItem::Fields{
        .source = chat,
        .providers = std::move(providers),
        .id = id,
        .title = chat.title,
        .preview = preview,
        .assistantPreview = assistantPreview,
        .latestMessagePreview = latest,
        .latestImagePaths = content.imagePathsForComposingContext(context),
        .folderTitle = chat.folderTitle,
        .projectPath = chat.projectPath,
        .lastMessageAt = chat.modifiedAt,
    };
}

void sortChatDeckItems(QList<ChatDeckItem> &items)
{
    std::ranges::stable_sort(items, [](const ChatDeckItem &a, const ChatDeckItem &b) {
        if (a.lastMessageAt() != b.lastMessageAt())
            return a.lastMessageAt() > b.lastMessageAt();
        return a.id() < b.id();
    });
}

std::optional<QString> latestAssistantPreview(const QList<ChatMessage> &messages)
{
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        if (message->role == ChatMessage::Role::User)
            return std::nullopt;
        if (message->role != ChatMessage::Role::Assistant)
            continue;
        QString text;
        if (std::holds_alternative<ChatMessage::Plain>(message->displayKind))
            text = message->text;
        else if (const AgentRunRecord *run = message->agentRun())
            text = run->finalSummary;
        else
            continue;
        if (QString cleaned = cleanedPreview(text); !cleaned.isEmpty())
            return cleaned;
    }
    return std::nullopt;
}

QString latestUserPreview(const QList<ChatMessage> &messages)
{
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        if (message->role != ChatMessage::Role::User)
            continue;
        if (QString cleaned = cleanedPreview(message->text); !cleaned.isEmpty())
            return cleaned;
    }
    return {};
}

} // namespace ChatDeckItems
