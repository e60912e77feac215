#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The inline diff box: 18 points a line, at least 120 and at most 320 high, so a long diff never
// lays out more than a box; its content at least max(280, available width - 14) wide, so long
// lines scroll sideways while short ones fill the box.
class InlineDiffLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static double boxHeight(int lineCount);
    Q_INVOKABLE static double contentWidth(double availableWidth);
};
