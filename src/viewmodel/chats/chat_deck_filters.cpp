#include "viewmodel/chats/chat_deck_filters.h"

#include "model/text_order.h"
#include "viewmodel/chats/chat_deck_window.h"
#include "viewmodel/chats/chat_listing.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ChatDeckFilters {

QList<ChatDeckFolderFilter> chatDeckFolderFilters(const QList<ChatDeckItem> &items)
{
    QHash<QString, ChatDeckFolderFilter> byPath;
    for (const ChatDeckItem &item : items) {
        auto existing = byPath.find(item.projectPath());
        if (existing == byPath.end())
            byPath.insert(item.projectPath(), { item.projectPath(), item.folderTitle(), item.lastMessageAt() });
        else if (item.lastMessageAt() > existing->lastActivityAt)
            *existing = { item.projectPath(), item.folderTitle(), item.lastMessageAt() };
    }
    QList<ChatDeckFolderFilter> filters = byPath.values();
    std::ranges::sort(filters, [](const ChatDeckFolderFilter &a, const ChatDeckFolderFilter &b) {
        if (a.lastActivityAt != b.lastActivityAt)
            return a.lastActivityAt > b.lastActivityAt;
        if (localizedCaseInsensitivePrecedes(a.title, b.title) != localizedCaseInsensitivePrecedes(b.title, a.title))
            return localizedCaseInsensitivePrecedes(a.title, b.title);
        return a.id < b.id; // the hash's order would otherwise decide
    });
    return filters;
}

QStringList chatSearchTerms(const QString &query)
{
    const QString lowered = query.toLower();
    QStringList terms;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= lowered.size(); ++i) {
        const bool white = i == lowered.size() || lowered.at(i).isSpace();
        if (white && start >= 0) {
            terms.append(lowered.sliced(start, i - start));
            start = -1;
        } else if (!white && start < 0) {
            start = i;
        }
    }
    return terms;
}

QList<ChatDeckItem> filterChatDeckItems(
    const QList<ChatDeckItem> &items, const std::optional<QString> &selectedProjectPath, const QStringList &terms)
{
    QList<ChatDeckItem> kept;
    for (const ChatDeckItem &item : items) {
        if (selectedProjectPath && item.projectPath() != *selectedProjectPath)
            continue;
        if (!terms.isEmpty()) {
            const QString text
                = (item.title() + u' ' + item.preview() + u' ' + item.assistantPreview() + u' ' + item.folderTitle())
                      .toLower();
            if (!std::ranges::all_of(terms, [&](const QString &term) { return text.contains(term); }))
                continue;
        }
        kept.append(item);
    }
    return kept;
}

bool isSelectedChatDeckSource(const ChatDeckItem::Source &source, const ChatDeckSelection &shown)
{
    if (const auto *chat = std::get_if<PendingSidebarThread>(&source))
        return shown.isPendingThreadActive(*chat);
    const QString &id = std::get<ClaudeThreadSummary>(source).id;
    return shown.threadID == id || (shown.thread && shown.thread->id == id);
}

bool isCurrentChat(const ChatDeckItem::Source &source, const ChatFacts &facts, const ChatDeckSelection &shown)
{
    if (isSelectedChatDeckSource(source, shown))
        return true;
    return facts.renderID && *facts.renderID == shown.conversationRenderID;
}

bool isCurrentChat(const ListedChat &chat, const ChatDeckSelection &shown)
{
    return isCurrentChat(chat.item.source(), chat.facts, shown);
}

bool selectChatDeckSource(const ChatDeckItem::Source &source, const ChatDeckSelection &shown, ChatDeckWindow &window)
{
    if (const auto *chat = std::get_if<PendingSidebarThread>(&source)) {
        if (shown.isPendingThreadActive(*chat))
            return false;
        window.selectComposingContext(*chat);
        return true;
    }
    const QString &id = std::get<ClaudeThreadSummary>(source).id;
    if (shown.threadID == id)
        return false;
    window.selectThread(id);
    return true;
}

} // namespace ChatDeckFilters
