#pragma once

#include "viewmodel/chats/chat_deck_item.h"
#include "viewmodel/chats/notch_filter_pill_model.h"

#include <QList>
#include <QString>

#include <optional>

// What the recent-chats panel's toolbar pills and footer toggles show, say and are known by. Pure;
// any thread.
namespace NotchOverlayControls {

// The identities of the toolbar's pills inside their scroller: "all", "status:" and the status's
// title, and a folder's project path.
inline constexpr QStringView allPillID = u"all";
QString statusPillID(ChatDeckStatus status);

// "Show chats in " and the pill's title: every pill's tool tip and accessible description.
QString pillHelp(const QString &title);

// The toolbar's pills: "All", then the statuses offered, then the folders, the chosen one selected
// (all without a status or a folder).
QList<NotchFilterPillModel::Row> pills(const QList<ChatDeckStatus> &statuses,
    const QList<ChatDeckFolderFilter> &folders, const std::optional<ChatDeckStatus> &selectedStatus,
    const std::optional<QString> &selectedProjectPath);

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
