#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The layout rules the git views' QML asks for.
class GitViews : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // By the line kind's raw value ("addition", ...).
    Q_INVOKABLE bool showsActionCapsule(
        const QString &kind, bool hasActions, bool isHovering, bool isActionInFlight) const;
    // The row stack's width in a diff box `availableWidth` wide whose longest line has that many
    // characters of `characterWidth` each, after the gutters.
    Q_INVOKABLE double diffStackWidth(double availableWidth, int longestTextLength, double characterWidth) const;
};
