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

    // The frame of a run card of at most `maximumWidth` by `maximumHeight` (and at least 280 by 180):
    // above the anchor when it fits there, else below it, else as near as fits.
    Q_INVOKABLE static QRectF runCardFrame(
        double width, double height, double anchorX, double anchorY, double maximumWidth, double maximumHeight);
    // Whether that frame stands above the anchor (its entrance then grows from its bottom edge).
    Q_INVOKABLE static bool runCardIsAbove(
        double width, double height, double anchorX, double anchorY, double maximumWidth, double maximumHeight);
};
