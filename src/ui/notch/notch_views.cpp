#include "ui/notch/notch_views.h"

#include "ui/deck/chat_deck_views.h"
#include "ui/notch/notch_indicators.h"
#include "ui/notch/notch_scroll_edges.h"
#include "viewmodel/chats/notch_card_metrics.h"
#include "viewmodel/chats/notch_overlay_controls.h"

#include <QFile>
#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QVariantMap toggleMap(const NotchOverlayControls::Toggle &toggle)
{
    return { { u"symbol"_s, toggle.symbol }, { u"help"_s, toggle.help }, { u"isSelected"_s, toggle.isSelected } };
}

} // namespace

QFont NotchViews::cardHeaderFont()
{
    return NotchCardMetrics::headerFont();
}

QFont NotchViews::cardTitleFont()
{
    return NotchCardMetrics::titleFont();
}

QUrl NotchViews::symbol(const QString &name)
{
    // The deck's symbols serve where the notch has none of its own.
    const QString path = u"/Corvane/Ui/Notch/symbols/"_s + name + u".svg"_s;
    if (name.contains(u'/'))
        return {};
    if (!QFile::exists(u':' + path))
        return ChatDeckViews::symbol(name);
    return QUrl(u"qrc:"_s + path);
}

double NotchViews::edgeFadeOpacity(double minX, double maxX, double visibleWidth, double inset)
{
    return NotchScrollEdges::edgeFade(minX, maxX, visibleWidth, inset).opacity;
}

double NotchViews::edgeFadeScale(double minX, double maxX, double visibleWidth, double inset)
{
    return NotchScrollEdges::edgeFade(minX, maxX, visibleWidth, inset).scale;
}

QVariantMap NotchViews::fanPlacement(int index, int count)
{
    const NotchCardMetrics::FanPlacement placement = NotchCardMetrics::fanPlacement(index, count);
    return { { u"x"_s, placement.x }, { u"y"_s, placement.y }, { u"rotation"_s, placement.rotation },
        { u"z"_s, placement.z } };
}

QStringList NotchViews::orderedPeekPaths(const QStringList &paths, const QStringList &unavailable)
{
    return NotchCardMetrics::orderedPeekPaths(paths, QSet<QString>(unavailable.cbegin(), unavailable.cend()));
}

int NotchViews::cardEntranceDelay(int index, bool isSettling, bool reducesMotion)
{
    return int(std::lround(NotchIndicators::cardEntranceDelay(index, isSettling, reducesMotion) * 1000));
}

QVariantMap NotchViews::dockToggle(bool isDocked)
{
    return toggleMap(NotchOverlayControls::dockToggle(isDocked));
}

QVariantMap NotchViews::compactToggle(bool isCompact)
{
    return toggleMap(NotchOverlayControls::compactToggle(isCompact));
}

QVariantMap NotchViews::settingsToggle(bool isSettingsActive)
{
    return toggleMap(NotchOverlayControls::settingsToggle(isSettingsActive));
}
