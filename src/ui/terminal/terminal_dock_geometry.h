#pragma once

#include <QObject>
#include <QQmlEngine>

// The terminal dock's measures and its resize rule. QML reads them as TerminalDockGeometry.
class TerminalDockGeometry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double minPanelHeight MEMBER minPanelHeight CONSTANT)
    Q_PROPERTY(double maxPanelHeight MEMBER maxPanelHeight CONSTANT)
    Q_PROPERTY(double cornerRadius MEMBER cornerRadius CONSTANT)
public:
    using QObject::QObject;

    static constexpr double minPanelHeightValue = 150;
    static constexpr double maxPanelHeightValue = 520;

    // The panel's height during a drag of its top edge: the height at the drag's start less the
    // drag's whole vertical translation (up makes it taller), within 150 to 520.
    Q_INVOKABLE static double resizedPanelHeight(double startHeight, double verticalTranslation);

private:
    double minPanelHeight = minPanelHeightValue;
    double maxPanelHeight = maxPanelHeightValue;
    double cornerRadius = 20;
};
