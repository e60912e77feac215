#pragma once

#include "viewmodel/chats/chat_preview_image_tint.h"

#include <QFont>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The measures of a recent-chats card, worked out without laying the card out: its fonts (the ones
// it draws with), its height from its title, the fan of its image peek and what it says to
// assistive technology. GUI thread for the font measures (the fonts are made once); the rest pure.
namespace NotchCardMetrics {

// The header line's font (folder, age) and the title's.
QFont headerFont();
QFont titleFont();

// Line heights, rounded up: ascent, descent and leading of the font.
double headerLineHeight();
double titleLineHeight();

// The title's height in a card of a panel that wide: one line at least, two at most.
double titleHeight(const QString &displayTitle, double panelWidth);
// The card's height with or without its image peek: header, paddings, title, then the peek's 102
// points or the 24-point bottom padding.
double cardHeight(const QString &displayTitle, bool showsPeek, double panelWidth);
// The height a card takes: a compact card shows no peek and is 24 points shorter.
double frameHeight(const QString &displayTitle, bool hasImages, bool isCompact, double panelWidth);

// Where a thumbnail of the peek sits: the last path in front in the middle, earlier ones
// alternating left and right, further out, lower and more turned; all of one centred and upright.
struct FanPlacement {
    double x = 0; // points, positive to the right
    double y = 0; // points, positive downwards
    double rotation = 0; // degrees, clockwise
    int z = 0;
    bool operator==(const FanPlacement &) const = default;
};
FanPlacement fanPlacement(int index, int count);

// The peek's paths with those that failed to load first (the rear, outer places), each group in
// the given order.
QStringList orderedPeekPaths(const QStringList &paths, const QSet<QString> &unavailable);

// The colour of the newest image that has a tint, walking the paths from the last.
std::optional<ChatPreviewImageTint> glowTint(
    const QStringList &paths, const QHash<QString, ChatPreviewImageTint> &tints);

// "1 image", else "<n> images" (so "0 images").
QString accessibleValue(qsizetype imageCount);

} // namespace NotchCardMetrics
