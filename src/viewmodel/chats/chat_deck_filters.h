#pragma once

#include "viewmodel/chats/chat_deck_item.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ChatDeckWindow;
struct ChatDeckSelection;

// The deck's folder pills and search, a chat's status badge, and whether a chat is the one the
// window shows. Stateless: they read the items given and the window's state at the call. GUI thread
// for those that take the window; the others are pure.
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

// The most urgent of: a plan waiting, a permission waiting, working, finished unseen, its latest run
// cut short when the application ended; else done. A pending chat is never completed nor
// interrupted.
ChatDeckStatus chatDeckStatus(const ChatDeckItem::Source &source, const ChatDeckWindow &window);

// The window's selection is the chat: its selected thread, or it composes in the chat's context.
bool isSelectedChatDeckSource(const ChatDeckItem::Source &source, const ChatDeckSelection &shown);
// Selected, or the chat's render id is what the conversation pane shows; `shown` is the window's
// selection, read once for many chats.
bool isCurrentChatDeckSource(
    const ChatDeckItem::Source &source, const ChatDeckWindow &window, const ChatDeckSelection &shown);
bool isCurrentChatDeckSource(const ChatDeckItem::Source &source, const ChatDeckWindow &window);
// Makes the chat the window's selection; false when it already was (nothing reloads then).
bool selectChatDeckSource(const ChatDeckItem::Source &source, ChatDeckWindow &window);

// "draft:" and the composing context's upper-case UUID for a pending chat; the window's render id
// for a thread (none for a blank id).
std::optional<QString> chatDeckRenderID(const ChatDeckItem::Source &source, const ChatDeckWindow &window);

} // namespace ChatDeckFilters
