#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// The geometry of the deck's cards and grid. Pure; any thread.

// A card flying from its grid cell onto the chat area: progress 1 is the card at rest in the grid,
// 0 the card covering the chat; the hand-over progress then fades the whole card out. Inactive (the
// card drawn as it is) when the flight is off or either frame is 1 point or less in a direction.
struct ChatDeckHeroExpansion {
    Q_GADGET
    QML_VALUE_TYPE(chatDeckHeroExpansion)
    Q_PROPERTY(bool active MEMBER active)
    Q_PROPERTY(double cornerRadius MEMBER cornerRadius)
    Q_PROPERTY(double contentOpacity MEMBER contentOpacity)
    Q_PROPERTY(double scaleX MEMBER scaleX)
    Q_PROPERTY(double scaleY MEMBER scaleY)
    Q_PROPERTY(QPointF offset MEMBER offset)
    Q_PROPERTY(double shadowStrength MEMBER shadowStrength)
    Q_PROPERTY(double opacity MEMBER opacity)

public:
    bool active = false;
    double cornerRadius = 20;
    double contentOpacity = 1; // the card's text; its bare surface shows at 1 − this
    double scaleX = 1;
    double scaleY = 1;
    QPointF offset;
    // The shadows at rest in the grid are multiplied by this (the progress).
    double shadowStrength = 1;
    double opacity = 1;

    bool operator==(const ChatDeckHeroExpansion &) const = default;

    static ChatDeckHeroExpansion compute(
        double progress, double handoffProgress, bool isActive, const QRectF &cardRect, const QRectF &chatRect);
};

// How a card enters and leaves with the deck: visible while the deck is open (the focused card also
// while a zoom keeps it); otherwise transparent and, unless focused or under reduced motion, a
// little smaller and 6 points lower. The change animates over `duration` after `delay` (seconds).
struct ChatDeckCardEntrance {
    Q_GADGET
    QML_VALUE_TYPE(chatDeckCardEntrance)
    Q_PROPERTY(double opacity MEMBER opacity)
    Q_PROPERTY(double scale MEMBER scale)
    Q_PROPERTY(double offsetY MEMBER offsetY)
    Q_PROPERTY(double duration MEMBER duration)
    Q_PROPERTY(double delay MEMBER delay)

public:
    double opacity = 1;
    double scale = 1;
    double offsetY = 0;
    double duration = 0;
    double delay = 0;

    bool operator==(const ChatDeckCardEntrance &) const = default;

    static ChatDeckCardEntrance compute(bool isOpen, bool isFocused, bool keepsFocusedCardVisible, bool reducesMotion);
};

// The overview's column of header rows and cards in an area of the given width.
namespace ChatDeckLayout {

inline constexpr double horizontalInset = 32;
inline constexpr double maximumContentWidth = 1120;
inline constexpr double cardSpacing = 26;
inline constexpr double notchClearance = 62;
inline constexpr double cardAspectRatio = 1.12;
inline constexpr double gridSideInset = 6;

// min(1120, max(240, width − 64)).
double contentWidth(double areaWidth);
// 3 from a content width of 900 on, else 2.
int columnCount(double contentWidth);
// The width of one card in a grid of that content width.
double cardWidth(double contentWidth);

// How much of its opacity a folder pill keeps in the filter strip, which scrolls sideways when its
// pills do not fit: toward an end beyond which more pills lie it fades over the last `inset` points
// and is gone once it reaches that end, so that no pill is drawn cut there; at an end with nothing
// beyond, it stays whole. The pill's edges are in the strip's visible coordinates.
double stripPillOpacity(
    double minX, double maxX, double visibleWidth, bool moreBefore, bool moreAfter, double inset = 18);

} // namespace ChatDeckLayout
