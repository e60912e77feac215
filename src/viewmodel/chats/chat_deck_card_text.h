#pragma once

#include "model/ai_provider.h"
#include "viewmodel/chats/chat_deck_item.h"

#include <QList>
#include <QString>
#include <QStringList>

// The texts a deck card shows and says. Pure; any thread.
namespace ChatDeckCardText {

inline constexpr QStringView draftPlaceholder = u"Draft in progress";

// The title trimmed with its first letter upper-cased, then its first character capitalised.
QString displayTitle(const QString &title);
// The latest message as plain text without its markdown marks, trimmed; "Draft in progress" when
// that leaves nothing.
QString previewText(const QString &latestMessagePreview);
// What assistive technology reads for a card: "Fix login, api, Working".
QString accessibleLabel(const QString &displayTitle, const QString &folderTitle, ChatDeckStatus status);

// The providers without repeats, first occurrence first.
QList<AIProvider> distinctProviders(const QList<AIProvider> &providers);
// "Models used: Claude, Codex" for the distinct providers; "Models used: " for none.
QString providersLabel(const QList<AIProvider> &providers);
// The images a card peeks: the last two of the chat's latest images (all of one or two).
QStringList peekPaths(const QStringList &latestImagePaths);

// What the empty grid says: "Loading chats…" while the list refreshes, "No chats match “query”."
// for a query as typed, else the window's note on the chats its visibility age hides when it has
// one, else "No chats yet — start one above.".
QString emptyStateText(bool isRefreshing, const QString &searchQuery, const QString &hiddenThreadsNote = {});

} // namespace ChatDeckCardText
