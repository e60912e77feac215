#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The rules of the composer's small controls, for their views.
class ComposerControls : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The share of `completed` in `total`, within 0 … 1; 0 when `total` is not positive.
    Q_INVOKABLE static double progressFraction(int completed, int total);
};
