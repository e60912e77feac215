#include "viewmodel/chats/chat_deck_order.h"

#include <QSet>

namespace ChatDeckOrder {

QStringList computeChatDeckOrder(const QList<ChatDeckItem> &items, ChatDeckOrderModel &model)
{
    QStringList builderOrder;
    builderOrder.reserve(items.size());
    bool reset = model.itemIDs.isEmpty();
    for (const ChatDeckItem &item : items) {
        builderOrder.append(item.id());
        const auto recorded = model.latestActivityByID.constFind(item.id());
        if (recorded == model.latestActivityByID.constEnd() || item.lastMessageAt() > *recorded)
            reset = true;
    }

    if (reset) {
        model.itemIDs = builderOrder;
    } else {
        const QSet<QString> present(builderOrder.cbegin(), builderOrder.cend());
        QStringList kept;
        kept.reserve(builderOrder.size());
        for (const QString &id : std::as_const(model.itemIDs)) {
            if (present.contains(id))
                kept.append(id);
        }
        const QSet<QString> keptIDs(kept.cbegin(), kept.cend());
        for (const QString &id : std::as_const(builderOrder)) {
            if (!keptIDs.contains(id))
                kept.append(id);
        }
        model.itemIDs = std::move(kept);
    }

    QHash<QString, QDateTime> activity;
    activity.reserve(items.size());
    for (const ChatDeckItem &item : items) {
        const QDateTime recorded = model.latestActivityByID.value(item.id());
        // An absent record is the distant past; an invalid date compares before every valid one.
        activity.insert(
            item.id(), recorded.isValid() && recorded > item.lastMessageAt() ? recorded : item.lastMessageAt());
    }
    model.latestActivityByID = std::move(activity);
    return model.itemIDs;
}

QList<ChatDeckItem> orderedChatDeckItems(const QList<ChatDeckItem> &items, const QStringList &stableIDs)
{
    if (stableIDs.isEmpty())
        return items;
    QHash<QString, qsizetype> rowByID;
    rowByID.reserve(items.size());
    for (qsizetype row = 0; row < items.size(); ++row)
        rowByID.insert(items.at(row).id(), row);
    QList<ChatDeckItem> ordered;
    ordered.reserve(items.size());
    QSet<QString> placed;
    placed.reserve(stableIDs.size());
    for (const QString &id : stableIDs) {
        if (const auto row = rowByID.constFind(id); row != rowByID.constEnd() && !placed.contains(id)) {
            ordered.append(items.at(*row));
            placed.insert(id);
        }
    }
    for (const ChatDeckItem &item : items) {
        if (!placed.contains(item.id()))
            ordered.append(item);
    }
    return ordered;
}

QList<ChatDeckOrderStamp> orderStamps(const QList<ChatDeckItem> &items)
{
    QList<ChatDeckOrderStamp> stamps;
    stamps.reserve(items.size());
    for (const ChatDeckItem &item : items)
        stamps.append({ item.id(), item.lastMessageAt() });
    return stamps;
}

} // namespace ChatDeckOrder
