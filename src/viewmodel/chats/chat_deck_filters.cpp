#include "viewmodel/chats/chat_deck_filters.h"

#include "model/context_key.h"
#include "model/text_order.h"
#include "viewmodel/chats/chat_deck_window.h"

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

ChatDeckStatus chatDeckStatus(const ChatDeckItem::Source &source, const ChatDeckWindow &window)
{
    if (const auto *thread = std::get_if<ClaudeThreadSummary>(&source)) {
        if (window.hasPendingPlanRequestForThread(thread->id))
            return ChatDeckStatus::NeedsResponse;
        if (window.hasPendingPermissionRequestForThread(thread->id))
            return ChatDeckStatus::NeedsApproval;
        if (window.isThreadBusy(thread->id))
            return ChatDeckStatus::Working;
        if (window.isUnseenCompletedThread(thread->id))
            return ChatDeckStatus::Completed;
        if (window.endsWithInterruptedRun(thread->id))
            return ChatDeckStatus::Interrupted;
        return ChatDeckStatus::Done;
    }
    const auto &chat = std::get<PendingSidebarThread>(source);
    if (window.hasPendingPlanRequestForPendingThread(chat))
        return ChatDeckStatus::NeedsResponse;
    if (window.hasPendingPermissionRequestForPendingThread(chat))
        return ChatDeckStatus::NeedsApproval;
    if (window.hasPendingRunForComposingContext(chat.composingContextID))
        return ChatDeckStatus::Working;
    return ChatDeckStatus::Done;
}

bool isSelectedChatDeckSource(const ChatDeckItem::Source &source, const ChatDeckSelection &shown)
{
    if (const auto *chat = std::get_if<PendingSidebarThread>(&source))
        return shown.isPendingThreadActive(*chat);
    const QString &id = std::get<ClaudeThreadSummary>(source).id;
    return shown.threadID == id || (shown.thread && shown.thread->id == id);
}

std::optional<QString> chatDeckRenderID(const ChatDeckItem::Source &source, const ChatDeckWindow &window)
{
    if (const auto *chat = std::get_if<PendingSidebarThread>(&source))
        return ContextKey::ofDraft(chat->composingContextID);
    return window.conversationRenderIDForThread(std::get<ClaudeThreadSummary>(source).id);
}

bool isCurrentChatDeckSource(
    const ChatDeckItem::Source &source, const ChatDeckWindow &window, const ChatDeckSelection &shown)
{
    if (isSelectedChatDeckSource(source, shown))
        return true;
    const std::optional<QString> renderID = chatDeckRenderID(source, window);
    return renderID && *renderID == shown.conversationRenderID;
}

bool isCurrentChatDeckSource(const ChatDeckItem::Source &source, const ChatDeckWindow &window)
{
    return isCurrentChatDeckSource(source, window, window.selection());
}

bool selectChatDeckSource(const ChatDeckItem::Source &source, ChatDeckWindow &window)
{
    const ChatDeckSelection shown = window.selection();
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
