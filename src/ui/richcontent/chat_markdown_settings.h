#pragma once

#include <QLatin1StringView>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The user's two chat text settings, read from the user defaults and followed at once when any
// window changes them: "tarnwick.settings.chat.markdownEnabled" (draw markdown at all) and
// "tarnwick.settings.chat.showImages" (keep image syntax; off turns images into "[Image: name]"
// placeholders). Both default to true. The views only read them. One for the process.
class ChatMarkdownSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool markdownEnabled READ markdownEnabled NOTIFY markdownEnabledChanged)
    Q_PROPERTY(bool showImagesEnabled READ showImagesEnabled NOTIFY showImagesEnabledChanged)

public:
    static constexpr QLatin1StringView markdownEnabledKey{ "tarnwick.settings.chat.markdownEnabled" };
    static constexpr QLatin1StringView showImagesKey{ "tarnwick.settings.chat.showImages" };

    static ChatMarkdownSettings &instance();
    static ChatMarkdownSettings *create(class QQmlEngine *, class QJSEngine *);

    bool markdownEnabled() const { return m_markdownEnabled; }
    bool showImagesEnabled() const { return m_showImagesEnabled; }

Q_SIGNALS:
    void markdownEnabledChanged();
    void showImagesEnabledChanged();

private:
    ChatMarkdownSettings();
    void reread(const QString &key);

    bool m_markdownEnabled = true;
    bool m_showImagesEnabled = true;
};
