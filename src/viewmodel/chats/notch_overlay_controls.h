#pragma once

#include "viewmodel/chats/chat_deck_item.h"

#include <QString>

// What the recent-chats panel's toolbar pills and footer toggles show, say and are known by. Pure;
// any thread.
namespace NotchOverlayControls {

// The identities of the toolbar's pills inside their scroller: "all", "status:" and the status's
// title, and a folder's project path.
inline constexpr QStringView allPillID = u"all";
QString statusPillID(ChatDeckStatus status);

// "Show chats in " and the pill's title: every pill's tool tip and accessible description.
QString pillHelp(const QString &title);

// One circular toggle of the footer.
struct Toggle {
    QString symbol;
    QString help; // tool tip, accessible name and description
    bool isSelected = false;
    bool operator==(const Toggle &) const = default;
};

Toggle dockToggle(bool isDocked);
Toggle compactToggle(bool isCompact);
Toggle settingsToggle(bool isSettingsActive);

} // namespace NotchOverlayControls
