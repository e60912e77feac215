#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

// The views' reading of the user's chat display preferences (Preferences::chatMarkdown and
// Preferences::chatImages, both on when unset), followed at once when any window changes them.
class ChatDisplaySettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool markdownEnabled READ markdownEnabled NOTIFY markdownEnabledChanged)
    Q_PROPERTY(bool showImages READ showImages NOTIFY showImagesChanged)

public:
    explicit ChatDisplaySettings(QObject *parent = nullptr);

    bool markdownEnabled() const;
    bool showImages() const;

Q_SIGNALS:
    void markdownEnabledChanged();
    void showImagesChanged();
};
