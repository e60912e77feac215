#pragma once

#include "viewmodel/chats/chat_deck_item.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The order in which a window's deck lays out its cards, kept across openings of the deck: cards
// keep their places while titles, previews and statuses change, and the order goes back to newest
// first only when a chat appears or has newer activity than recorded. One per window, owned by the
// shell; GUI thread. Changing it redraws nothing: the overview copies the order it is given.
struct ChatDeckOrderModel {
    QStringList itemIDs; // first card first
    QHash<QString, QDateTime> latestActivityByID; // per item of the latest computation
};

// One item's part in the test whether the order may have to change.
struct ChatDeckOrderStamp {
    QString id;
    QDateTime date; // the item's lastMessageAt

    bool operator==(const ChatDeckOrderStamp &) const = default;
};

namespace ChatDeckOrder {

// Brings the model up to the items (the builders' whole list, in their order) and returns its
// order: the items' own order when a chat is new or has newer activity (or there is no order yet);
// otherwise the kept order without the vanished chats, then the rest in the items' order.
QStringList computeChatDeckOrder(const QList<ChatDeckItem> &items, ChatDeckOrderModel &model);

// The items in the stable order: those the order names first, in its order (names without an item
// skipped), then the others in their own order. The items unchanged when there is no order.
QList<ChatDeckItem> orderedChatDeckItems(const QList<ChatDeckItem> &items, const QStringList &stableIDs);

QList<ChatDeckOrderStamp> orderStamps(const QList<ChatDeckItem> &items);

} // namespace ChatDeckOrder
