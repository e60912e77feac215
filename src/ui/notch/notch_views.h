#pragma once

#include <QFont>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What the notch's views ask of C++: symbols, the cards' fonts and fan, the pills' edge fade, the
// footer's toggles and the cards' entrance delay.
class NotchViews : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QFont cardHeaderFont READ cardHeaderFont CONSTANT)
    Q_PROPERTY(QFont cardTitleFont READ cardTitleFont CONSTANT)

public:
    using QObject::QObject;

    static QFont cardHeaderFont();
    static QFont cardTitleFont();

    // A notch symbol ("chevron.down", "xmark", "sidebar.left", ...) drawn in white; empty for
    // another name.
    Q_INVOKABLE static QUrl symbol(const QString &name);

    // A pill's look at that place of its scroller's visible area.
    Q_INVOKABLE static double edgeFadeOpacity(double minX, double maxX, double visibleWidth, double inset);
    Q_INVOKABLE static double edgeFadeScale(double minX, double maxX, double visibleWidth, double inset);

    // A thumbnail's place in a card's fan: {x, y, rotation, z}.
    Q_INVOKABLE static QVariantMap fanPlacement(int index, int count);
    // The peek's paths with those that failed to load first.
    Q_INVOKABLE static QStringList orderedPeekPaths(const QStringList &paths, const QStringList &unavailable);
    // Milliseconds a card waits before it settles.
    Q_INVOKABLE static int cardEntranceDelay(int index, bool isSettling, bool reducesMotion);

    // A footer toggle: {symbol, help, isSelected}.
    Q_INVOKABLE static QVariantMap dockToggle(bool isDocked);
    Q_INVOKABLE static QVariantMap compactToggle(bool isCompact);
    Q_INVOKABLE static QVariantMap settingsToggle(bool isSettingsActive);
};
