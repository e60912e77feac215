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
