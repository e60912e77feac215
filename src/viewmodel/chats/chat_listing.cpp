#include "viewmodel/chats/chat_listing.h"

ChatDeckStatus chatDeckStatus(const ChatFacts &facts)
{
    if (facts.waitsForAnswer)
        return ChatDeckStatus::NeedsResponse;
    if (facts.waitsForApproval)
        return ChatDeckStatus::NeedsApproval;
    if (facts.isWorking)
        return ChatDeckStatus::Working;
    if (facts.isUnseenCompleted)
        return ChatDeckStatus::Completed;
    if (facts.endsInterrupted)
        return ChatDeckStatus::Interrupted;
    return ChatDeckStatus::Done;
}

QList<ChatDeckItem> ChatListing::items() const
{
    QList<ChatDeckItem> items;
    items.reserve(chats.size());
    for (const ListedChat &listed : chats)
        items.append(listed.item);
    return items;
}

const ListedChat *ChatListing::chat(const QString &itemID) const
{
    for (const ListedChat &listed : chats) {
        if (listed.item.id() == itemID)
            return &listed;
    }
    return nullptr;
}

const ListedChat *ChatListing::chat(const ChatDeckConversation &conversation) const
{
    for (const ListedChat &listed : chats) {
        if (ChatDeckConversation::of(listed.item.source()) == conversation)
            return &listed;
    }
    return nullptr;
}

ChatListingFeed::~ChatListingFeed() = default;

void ChatListingFeed::publish(ChatListing listing)
{
    m_listing = std::move(listing);
    Q_EMIT published();
}
