#include "viewmodel/chats/notch_panel_order.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace NotchPanelOrder {

bool precedes(const Entry &a, const Entry &b)
{
    if (a.completionSortDate != b.completionSortDate) {
        if (!a.completionSortDate || !b.completionSortDate)
            return a.completionSortDate.has_value();
        return *a.completionSortDate > *b.completionSortDate;
    }
    if (a.item.lastMessageAt() != b.item.lastMessageAt())
        return a.item.lastMessageAt() > b.item.lastMessageAt();
    return a.item.id() < b.item.id();
}

void sort(QList<Entry> &entries)
{
    // Only the finished unseen chats move: they go first, in their own order; the others keep the
    // builders' order, which is the panel's for chats without a completion date. So an unchanged
    // refresh of a long list costs one pass instead of a sort.
    const auto completed
        = std::stable_partition(entries.begin(), entries.end(), [](const Entry &e) { return e.completionSortDate; });
    std::stable_sort(entries.begin(), completed, precedes);
}

QList<Entry> entries(const ChatListing &listing)
{
    QList<Entry> entries;
    entries.reserve(listing.chats.size());
    for (const ListedChat &chat : listing.chats) {
        Entry entry{ chat.item, chat.status, std::nullopt, chat.facts };
        if (chat.item.thread() && chat.status == ChatDeckStatus::Completed)
            entry.completionSortDate = chat.facts.unseenCompletedAt.value_or(chat.item.lastMessageAt());
        entries.append(std::move(entry));
    }
    sort(entries);
    return entries;
}

QList<ChatDeckStatus> availableStatuses(const QList<Entry> &entries)
{
    bool working = false;
    bool completed = false;
    for (const Entry &entry : entries) {
        working = working || entry.status == ChatDeckStatus::Working;
        completed = completed || entry.status == ChatDeckStatus::Completed;
    }
    QList<ChatDeckStatus> statuses;
    if (working)
        statuses.append(ChatDeckStatus::Working);
    if (completed)
        statuses.append(ChatDeckStatus::Completed);
    return statuses;
}

std::optional<ChatDeckStatus> keptStatus(
    const std::optional<ChatDeckStatus> &selected, const QList<ChatDeckStatus> &available)
{
    return selected && available.contains(*selected) ? selected : std::nullopt;
}

std::optional<QString> keptProjectPath(const std::optional<QString> &selected, const QStringList &folderIDs)
{
    return selected && folderIDs.contains(*selected) ? selected : std::nullopt;
}

EmptyState emptyState(bool hasChats, bool hasSearchTerms, const QString &hiddenThreadsNote)
{
    if (!hasChats)
        return { u"bubble.left.and.bubble.right"_s,
            hiddenThreadsNote.isEmpty() ? u"No chats yet"_s : hiddenThreadsNote };
    return { u"magnifyingglass"_s, hasSearchTerms ? u"No matching chats"_s : u"No chats in this folder"_s };
}

double maximumListHeight(double availableHeight)
{
    const double wanted = availableHeight > 1 ? availableHeight - 216 : 432;
    return std::clamp(wanted, 196.0, 592.0);
}

double listHeight(const QList<double> &cardHeights, double listInset, double cardSpacing, double availableHeight)
{
    double content = 2 * listInset + cardSpacing * double(std::max<qsizetype>(0, cardHeights.size() - 1));
    for (const double height : cardHeights)
        content += height;
    return std::min(content, maximumListHeight(availableHeight));
}

} // namespace NotchPanelOrder
