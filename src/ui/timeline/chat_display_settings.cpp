#include "ui/timeline/chat_display_settings.h"

#include "platform/user_defaults.h"

ChatDisplaySettings::ChatDisplaySettings(QObject *parent)
    : QObject(parent)
    , m_markdownEnabled(UserDefaults::boolValue(markdownEnabledKey, true))
    , m_showImages(UserDefaults::boolValue(showImagesKey, true))
{
    connect(&UserDefaultsNotifier::instance(), &UserDefaultsNotifier::changed, this, [this](const QString &key) {
        if (key == markdownEnabledKey) {
            if (const bool value = UserDefaults::boolValue(markdownEnabledKey, true); value != m_markdownEnabled) {
                m_markdownEnabled = value;
                Q_EMIT markdownEnabledChanged();
            }
        } else if (key == showImagesKey) {
            if (const bool value = UserDefaults::boolValue(showImagesKey, true); value != m_showImages) {
                m_showImages = value;
                Q_EMIT showImagesChanged();
            }
        }
    });
}
