#pragma once

#include <QLatin1StringView>
#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

// The user's display settings for chat content: markdown rendering
// ("tarnwick.settings.chat.markdownEnabled") and images shown as pictures
// ("tarnwick.settings.chat.showImages"), both on when unset. Follows a change made in any window at
// once; read only here.
class ChatDisplaySettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool markdownEnabled READ markdownEnabled NOTIFY markdownEnabledChanged)
    Q_PROPERTY(bool showImages READ showImages NOTIFY showImagesChanged)

public:
    static constexpr QLatin1StringView markdownEnabledKey{ "tarnwick.settings.chat.markdownEnabled" };
    static constexpr QLatin1StringView showImagesKey{ "tarnwick.settings.chat.showImages" };

    explicit ChatDisplaySettings(QObject *parent = nullptr);

    bool markdownEnabled() const { return m_markdownEnabled; }
    bool showImages() const { return m_showImages; }

Q_SIGNALS:
    void markdownEnabledChanged();
    void showImagesChanged();

private:
    bool m_markdownEnabled = true;
    bool m_showImages = true;
};
