#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The three gauntlet drawings of the project (an armoured glove open, half clenched and closed as a
// fist; portrait, transparent background), resources of this module. Views take them from here.
class GauntletImages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl open READ open CONSTANT)
    Q_PROPERTY(QUrl halfClenched READ halfClenched CONSTANT)
    Q_PROPERTY(QUrl closed READ closed CONSTANT)

public:
    using QObject::QObject;

    // The drawing of that name ("GauntletOpen", "GauntletHalfClenched", "GauntletClosed"); an empty
    // URL for any other name.
    static QUrl named(const QString &name);
    // Its resource path, for QSvgRenderer and QImage (":/Corvane/Ui/Gauntlet/...").
    static QString resourcePath(const QString &name);

    static QUrl open() { return named(QStringLiteral("GauntletOpen")); }
    static QUrl halfClenched() { return named(QStringLiteral("GauntletHalfClenched")); }
    static QUrl closed() { return named(QStringLiteral("GauntletClosed")); }
};
