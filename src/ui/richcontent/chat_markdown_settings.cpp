#include "ui/richcontent/chat_markdown_settings.h"

#include "platform/user_defaults.h"

#include <QQmlEngine>

ChatMarkdownSettings &ChatMarkdownSettings::instance()
{
    static ChatMarkdownSettings *settings = new ChatMarkdownSettings;
    return *settings;
}

ChatMarkdownSettings *ChatMarkdownSettings::create(QQmlEngine *, QJSEngine *)
{
    ChatMarkdownSettings *settings = &instance();
    QJSEngine::setObjectOwnership(settings, QJSEngine::CppOwnership);
    return settings;
}

ChatMarkdownSettings::ChatMarkdownSettings()
    : m_markdownEnabled(UserDefaults::boolValue(markdownEnabledKey, true))
    , m_showImagesEnabled(UserDefaults::boolValue(showImagesKey, true))
{
    connect(&UserDefaultsNotifier::instance(), &UserDefaultsNotifier::changed, this, &ChatMarkdownSettings::reread);
}

void ChatMarkdownSettings::reread(const QString &key)
{
    if (key == markdownEnabledKey) {
        const bool enabled = UserDefaults::boolValue(markdownEnabledKey, true);
        if (enabled != m_markdownEnabled) {
            m_markdownEnabled = enabled;
            Q_EMIT markdownEnabledChanged();
        }
    } else if (key == showImagesKey) {
        const bool enabled = UserDefaults::boolValue(showImagesKey, true);
        if (enabled != m_showImagesEnabled) {
            m_showImagesEnabled = enabled;
            Q_EMIT showImagesEnabledChanged();
        }
    }
}
