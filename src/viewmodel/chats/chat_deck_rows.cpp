#include "viewmodel/chats/chat_deck_rows.h"

#include "model/display_text.h"
#include "model/raw_enum.h"
#include "viewmodel/chats/chat_deck_card_text.h"
#include "viewmodel/chats/chat_deck_filters.h"

#include <QSet>

namespace ChatDeckRows {

ChatDeckCardModel::Row cardFace(const ChatDeckItem &item)
{
    ChatDeckCardModel::Row row;
    row.id = item.id();
    row.title = ChatDeckCardText::displayTitle(item.title());
    row.folderTitle = item.folderTitle();
    row.previewText = ChatDeckCardText::previewText(item.latestMessagePreview());
    row.isDraftPreview = row.previewText == ChatDeckCardText::draftPlaceholder;
    const QList<AIProvider> providers = ChatDeckCardText::distinctProviders(item.providers());
    for (AIProvider provider : providers)
        row.providers.append(rawValue(provider));
    row.providersLabel = ChatDeckCardText::providersLabel(providers);
    row.peekPaths = ChatDeckCardText::peekPaths(item.latestImagePaths());
    row.isThread = item.thread() != nullptr;
    return row;
}

ChatDeckCardModel::Row cardRow(ChatDeckCardModel::Row face, const ListedChat &chat,
    const std::optional<QString> &heroID, const std::optional<QString> &focusedID, const QDateTime &now)
{
    ChatDeckCardModel::Row row = std::move(face);
    const ChatDeckItem &item = chat.item;
    row.age = DisplayText::compactRelativeAge(item.lastMessageAt(), now);
    row.status = int(chat.status);
    row.statusTitle = chatDeckStatusTitle(chat.status);
    row.canArchive = item.thread() && !chat.facts.isWorking;
    row.energyTint = chat.facts.runTint ? rawValue(*chat.facts.runTint) : QString();
    row.isHero = heroID == item.id();
    row.isFocused = focusedID == item.id();
    row.accessibleLabel = ChatDeckCardText::accessibleLabel(row.title, item.folderTitle(), chat.status);
    return row;
}

QList<ChatDeckFolderFilterModel::Row> folderPills(
    const QList<ChatDeckItem> &items, const std::optional<QString> &selectedProjectPath)
{
    QList<ChatDeckFolderFilterModel::Row> pills;
    for (const ChatDeckFolderFilter &filter : ChatDeckFilters::chatDeckFolderFilters(items))
        pills.append({ filter.id, 0, filter.title, selectedProjectPath == filter.id });
    return pills;
}

std::optional<QString> shownChatID(const QList<ChatDeckItem> &items, const ChatListing &listing)
{
    QSet<QString> shown;
    for (const ListedChat &chat : listing.chats) {
        if (ChatDeckFilters::isCurrentChat(chat, listing.selection))
            shown.insert(chat.item.id());
    }
    for (const ChatDeckItem &item : items) {
        if (shown.contains(item.id()))
            return item.id();
    }
    return std::nullopt;
}

} // namespace ChatDeckRows
