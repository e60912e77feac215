#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// What a skill icon tile asks while it lays itself out: its measures (SkillIconMetrics), the
// image of a symbol name (SkillIcons::fallbackSymbolName gives the names) and where its picture
// loads from (SkillIconImageProvider, which the singleton gives the engine).
class SkillIconStyle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static SkillIconStyle *create(QQmlEngine *engine, QJSEngine *);

    Q_INVOKABLE double cornerRadius(double size, double scale) const;
    Q_INVOKABLE double symbolSize(double size, double scale) const;
    Q_INVOKABLE double inset(double size, double scale) const;
    Q_INVOKABLE double pictureSide(double size, double scale) const;
    Q_INVOKABLE int thumbnailPixels(double size, double scale) const;
    // The drawing of a symbol; the sparkles for a name without one.
    Q_INVOKABLE static QUrl symbolSource(const QString &name);
    // Whether the tile has a picture to load (else it shows the symbol).
    Q_INVOKABLE static bool isPicture(const QUrl &url) { return !url.isEmpty(); }
    // What the tile's picture loads: a web address through SkillIconImageProvider, a file as it is.
    Q_INVOKABLE static QUrl pictureSource(const QUrl &url);

private:
    // Not default-constructible, so the engine makes it through create().
    SkillIconStyle() = default;
};
