#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the model picker's views ask of C++ beyond their state objects: the springs of their
// animations in Qt Quick's terms, the effort tints' gradients, and the credentials sheet's check.
class ModelPickerViews : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // A spring of `response` seconds and `dampingFraction` as SpringAnimation's spring and damping.
    Q_INVOKABLE double spring(double response, double dampingFraction) const;
    Q_INVOKABLE double damping(double response, double dampingFraction) const;

    // The three colours of an effort tint's gradient, at 0, 0.52 and 1: blue to cyan, or the purples.
    Q_INVOKABLE QList<QColor> tintColors(bool purple) const;

    // The credentials can be saved once both values hold more than blanks and line breaks.
    Q_INVOKABLE bool canSaveCredentials(const QString &tokenID, const QString &tokenSecret) const;
};
