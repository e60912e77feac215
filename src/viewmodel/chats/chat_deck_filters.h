#pragma once

#include "viewmodel/chats/chat_deck_item.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ChatDeckWindow;
struct ChatDeckSelection;
struct ChatFacts;
struct ListedChat;

// The deck's folder pills and search, and whether a chat is the one the window shows. Pure but for
// the selection, which asks the window to select.
namespace ChatDeckFilters {

// One pill per distinct project path, carrying the latest activity of its items and the folder
// title of the (first) item that has it; latest activity first, equal times by title in the
// user's locale ignoring case. No pill stands for all folders.
QList<ChatDeckFolderFilter> chatDeckFolderFilters(const QList<ChatDeckItem> &items);

// The query lower-cased and split at white space, in order, repeats kept; none for a blank query.
QStringList chatSearchTerms(const QString &query);

// The items of the selected folder (all without one) whose title, previews and folder title
// together contain every term; input order kept. The latest-message preview, project path and
// image paths are not searched, and a term never matches across two fields.
QList<ChatDeckItem> filterChatDeckItems(
    const QList<ChatDeckItem> &items, const std::optional<QString> &selectedProjectPath, const QStringList &terms);

// The window's selection is the chat: its selected thread, or it composes in the chat's context.
bool isSelectedChatDeckSource(const ChatDeckItem::Source &source, const ChatDeckSelection &shown);
// Selected, or the chat's render id is what the conversation pane shows.
bool isCurrentChat(const ChatDeckItem::Source &source, const ChatFacts &facts, const ChatDeckSelection &shown);
bool isCurrentChat(const ListedChat &chat, const ChatDeckSelection &shown);
// Makes the chat the window's selection; false when it already was (nothing reloads then).
bool selectChatDeckSource(const ChatDeckItem::Source &source, const ChatDeckSelection &shown, ChatDeckWindow &window);

} // namespace ChatDeckFilters
