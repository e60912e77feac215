#pragma once

#include "ui/modelpicker/detent_wheel_geometry.h"

#include <QMatrix4x4>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// One cell's placement on a detent wheel as its delegate binds it.
class WheelPlacement
{
    Q_GADGET
    QML_VALUE_TYPE(wheelPlacement)
    Q_PROPERTY(double scale MEMBER scale)
    Q_PROPERTY(double blurRadius MEMBER blurRadius)
    Q_PROPERTY(double opacity MEMBER opacity)
    Q_PROPERTY(bool takesClicks MEMBER takesClicks)
    Q_PROPERTY(double z MEMBER z)
    Q_PROPERTY(QMatrix4x4 transform MEMBER transform)

public:
    WheelPlacement() = default;
    WheelPlacement(const DetentWheelGeometry::Placement &placed, const QMatrix4x4 &cellTransform)
        : scale(placed.scale)
        , blurRadius(placed.blurRadius)
        , opacity(placed.opacity)
        , takesClicks(placed.takesClicks)
        , z(placed.z)
        , transform(cellTransform)
    { }

    double scale = 1;
    double blurRadius = 0;
    double opacity = 1;
    bool takesClicks = true;
    double z = 1;
    QMatrix4x4 transform; // scale, tilt and offset together, about the cell's top-left origin
};
