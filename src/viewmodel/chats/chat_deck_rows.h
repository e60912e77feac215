#pragma once

#include "viewmodel/chats/chat_deck_card_model.h"
#include "viewmodel/chats/chat_deck_folder_filter_model.h"
#include "viewmodel/chats/chat_deck_item.h"
#include "viewmodel/chats/chat_listing.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the deck's grid and folder pills show of the window's listed chats. Pure; any thread.
namespace ChatDeckRows {

// What a card shows of its item alone (its texts, providers and peeks), worked out once per
// snapshot of the item.
ChatDeckCardModel::Row cardFace(const ChatDeckItem &item);

// The card of a listed chat over its face: its age at `now`, status, tint, archiving, and whether it
// is the hero or the focused card.
ChatDeckCardModel::Row cardRow(ChatDeckCardModel::Row face, const ListedChat &chat,
    const std::optional<QString> &heroID, const std::optional<QString> &focusedID, const QDateTime &now);

// One pill per folder of the items (ChatDeckFilters::chatDeckFolderFilters), the selected one marked.
QList<ChatDeckFolderFilterModel::Row> folderPills(
    const QList<ChatDeckItem> &items, const std::optional<QString> &selectedProjectPath);

// The first of the items, in their order, that is the chat the window shows; none without one.
std::optional<QString> shownChatID(const QList<ChatDeckItem> &items, const ChatListing &listing);

} // namespace ChatDeckRows
