#pragma once

#include <QObject>
#include <QPointF>
#include <QQmlEngine>
#include <QRectF>

// Where the cards that float over the transcript page stand: next to the anchor the page reported
// (in the host's coordinates), kept inside the host with a margin. Exposed to QML as a singleton.
class PopoverPlacement : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The centre of the subagent hover card: right of the anchor, else left of it, else over it;
    // above it, else below it, else as near as fits.
    Q_INVOKABLE static QPointF hoverCardCenter(double width, double height, double anchorX, double anchorY);

    // The frame of a run card whose pill is centred on the anchor: at most `maximumWidth` wide (and
    // at least 280), as tall as its content (`contentHeight`, at most `maximumHeight`), and wholly in
    // the part of the host the user can click: below `topInset` (the window's bar and toggles over
    // the page) and above `bottomInset` (the composer over it), a margin in from the edges. A
    // content height of 0 asks for the maximum. It stands clear of the pill: below it when the card
    // fits there or there is no more room above, else above it; where its side has less room than
    // its content, it is shorter (its list scrolls).
    Q_INVOKABLE static QRectF runCardFrame(double width, double height, double anchorX, double anchorY,
        double maximumWidth, double maximumHeight, double contentHeight, double topInset, double bottomInset);
    // Whether that frame stands above its pill (its entrance then grows from its bottom edge).
    Q_INVOKABLE static bool runCardIsAbove(
        double height, double anchorY, double maximumHeight, double contentHeight, double topInset, double bottomInset);
};
