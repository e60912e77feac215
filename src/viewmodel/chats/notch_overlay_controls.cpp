#include "viewmodel/chats/notch_overlay_controls.h"

using namespace Qt::StringLiterals;

namespace NotchOverlayControls {

QString statusPillID(ChatDeckStatus status)
{
    return u"status:"_s + chatDeckStatusTitle(status);
}

QString pillHelp(const QString &title)
{
    return u"Show chats in "_s + title;
}

QList<NotchFilterPillModel::Row> pills(const QList<ChatDeckStatus> &statuses,
    const QList<ChatDeckFolderFilter> &folders, const std::optional<ChatDeckStatus> &selectedStatus,
    const std::optional<QString> &selectedProjectPath)
{
    QList<NotchFilterPillModel::Row> pills;
    pills.reserve(1 + statuses.size() + folders.size());
    pills.append({ allPillID.toString(), 0, u"All"_s, pillHelp(u"All"_s), !selectedProjectPath && !selectedStatus });
    for (const ChatDeckStatus status : statuses) {
        const QString title = chatDeckStatusTitle(status);
        pills.append({ statusPillID(status), 0, title, pillHelp(title), selectedStatus == status });
    }
    for (const ChatDeckFolderFilter &folder : folders)
        pills.append({ folder.id, 0, folder.title, pillHelp(folder.title), selectedProjectPath == folder.id });
    return pills;
}

Toggle dockToggle(bool isDocked)
{
    return { u"sidebar.left"_s, isDocked ? u"Float recent chats as a menu"_s : u"Show recent chats as a sidebar"_s,
        isDocked };
}

Toggle compactToggle(bool isCompact)
{
    return { isCompact ? u"arrow.up.and.down"_s : u"arrow.down.and.line.horizontal.and.arrow.up"_s,
        isCompact ? u"Expand chat cards"_s : u"Compact chat cards"_s, isCompact };
}

Toggle settingsToggle(bool isSettingsActive)
{
    return { u"gearshape"_s, isSettingsActive ? u"Close settings"_s : u"Open settings"_s, isSettingsActive };
}

} // namespace NotchOverlayControls
