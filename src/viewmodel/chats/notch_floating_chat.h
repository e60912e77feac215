#pragma once

#include "viewmodel/chats/chat_deck_item.h"

#include <QString>

// One chat that the notch pill shows as a floating circle: the chat as its circle and hover preview
// need it, apart from the deck item it was made of. Its status is the chat's ChatDeckStatus, case for
// case, spoken with chatDeckStatusTitle().
struct NotchFloatingChat {
    QString id; // the deck item's id
    ChatDeckConversation conversation; // a thread by its id, or a new chat by its composing context
    QString title;
    QString folderTitle;
    QString projectPath;

    bool operator==(const NotchFloatingChat &) const = default;

    static NotchFloatingChat of(const ChatDeckItem &item);
};

// What a floating circle draws and says, from its chat alone. Pure; any thread.
namespace NotchFloatingChatText {

// The title with its first letter upper-cased, then its first character capitalised.
QString displayTitle(const QString &title);
// The character on the disc: the first of the trimmed folder title (so all chats of a project carry
// the same letter), else the first of the display title, else "?"; upper-cased.
QString monogram(const QString &folderTitle, const QString &displayTitle);
// "Fix login, Working".
QString accessibleLabel(const QString &displayTitle, ChatDeckStatus status);

// The hover preview's height for a reported content extent: ceil(extent − 40) within 184...360,
// kept at `current` unless it moves by more than a point.
double previewHeight(double current, double contentExtent);

} // namespace NotchFloatingChatText
