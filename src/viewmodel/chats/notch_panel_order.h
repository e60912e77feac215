#pragma once

#include "viewmodel/chats/chat_deck_item.h"
#include "viewmodel/chats/chat_listing.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The recent-chats panel's rules over a window's chats: their order (unseen finished runs first,
// newest completion first), the status filter's offer and the filters' fall-back, the empty state
// and the height of the floating list. Pure; any thread.
namespace NotchPanelOrder {

// One chat with what the panel decides by, worked out once per pass.
struct Entry {
    ChatDeckItem item;
    ChatDeckStatus status = ChatDeckStatus::Done;
    // For a finished unseen thread: when it completed (its last activity when the window does not
    // know); none for every other chat.
    std::optional<QDateTime> completionSortDate;
    ChatFacts facts;
};

// The listing's chats as entries, in the panel's order.
QList<Entry> entries(const ChatListing &listing);

// Later completion first (a chat without one counting as the earliest); then later activity; then
// the smaller id in plain string order.
bool precedes(const Entry &a, const Entry &b);

// Sorts into the panel's order. The entries must come in the builders' order (newest activity,
// then id), which is already the order of the chats without a completion date.
void sort(QList<Entry> &entries);

// Working and Completed, in that order, as far as some chat has them: the status filter never
// offers the others.
QList<ChatDeckStatus> availableStatuses(const QList<Entry> &entries);

// A filter that no longer has a choice to show falls back to none.
std::optional<ChatDeckStatus> keptStatus(
    const std::optional<ChatDeckStatus> &selected, const QList<ChatDeckStatus> &available);
std::optional<QString> keptProjectPath(const std::optional<QString> &selected, const QStringList &folderIDs);

// What the panel shows when no chat passes the filters. Without chats, the window's note on the
// chats its visibility age hides stands for "No chats yet" when it has one.
struct EmptyState {
    QString symbol; // "bubble.left.and.bubble.right" without chats, else "magnifyingglass"
    QString text; // "No chats yet", "No matching chats", "No chats in this folder"
    bool operator==(const EmptyState &) const = default;
};
EmptyState emptyState(bool hasChats, bool hasSearchTerms, const QString &hiddenThreadsNote = {});

// The floating list's greatest height: the host's height less 216 (432 when the host gives none,
// 1 or less), within 196...592.
double maximumListHeight(double availableHeight);
// The floating list's height for its cards: their heights, the insets and the gaps, at most the
// greatest height.
double listHeight(const QList<double> &cardHeights, double listInset, double cardSpacing, double availableHeight);

} // namespace NotchPanelOrder
