#include "ui/timeline/chat_display_settings.h"

#include "platform/preferences.h"

ChatDisplaySettings::ChatDisplaySettings(QObject *parent)
    : QObject(parent)
{
    Preferences &preferences = Preferences::instance();
    connect(&preferences, &Preferences::chatMarkdownEnabledChanged, this, &ChatDisplaySettings::markdownEnabledChanged);
    connect(&preferences, &Preferences::chatShowImagesChanged, this, &ChatDisplaySettings::showImagesChanged);
}

bool ChatDisplaySettings::markdownEnabled() const
{
    return Preferences::instance().chatMarkdownEnabled();
}

bool ChatDisplaySettings::showImages() const
{
    return Preferences::instance().chatShowImages();
}
