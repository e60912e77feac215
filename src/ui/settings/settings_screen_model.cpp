#include "ui/settings/settings_screen_model.h"

#include "agents/computeruse/computer_use_bridge.h"
#include "platform/chat_completion_notification_center.h"
#include "platform/desktop_notification_settings.h"
#include "platform/user_defaults.h"
#include "ui/effects/glass_settings.h"
#include "ui/newchat/new_chat_stage.h"
#include "ui/settings/settings_screen_texts.h"
#include "ui/sound/sound_settings.h"

#include <QDesktopServices>
#include <QSysInfo>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cmath>

// The computer-use card's diagnostics come from a module of their own.
Q_IMPORT_QML_PLUGIN(Corvane_Ui_ComputerUsePlugin)

using namespace Qt::StringLiterals;

namespace {

QVariantList menuEntries(const QList<int> &presets, int current, QString (*text)(int))
{
    QVariantList entries;
    for (int value : SettingsScreenTexts::threadVisibilityOptions(presets, current))
        entries.append(QVariantMap{ { u"value"_s, value }, { u"text"_s, text(value) } });
    return entries;
}

} // namespace

SettingsScreenModel::SettingsScreenModel(QObject *parent)
    : QObject(parent)
{
    connect(&UserDefaultsNotifier::instance(), &UserDefaultsNotifier::changed, this, [this](const QString &key) {
        if (key.startsWith("tarnwick.settings."_L1) || key.startsWith("tarnwick.sound."_L1)
            || key == NewChatWarp::intensityKey || key == ComputerUseBridge::enabledKey
            || key == ChatCompletionNotificationCenter::enabledSettingKey)
            Q_EMIT storedChanged();
    });
}

bool SettingsScreenModel::usageHoverPreview() const
{
    return UserDefaults::boolValue(usageHoverPreviewKey, true);
}

void SettingsScreenModel::setUsageHoverPreview(bool on)
{
    if (on != usageHoverPreview())
        UserDefaults::setValue(usageHoverPreviewKey, on);
}

bool SettingsScreenModel::gauntletLoop() const
{
    return UserDefaults::boolValue(gauntletLoopKey, false);
}

void SettingsScreenModel::setGauntletLoop(bool on)
{
    if (on != gauntletLoop())
        UserDefaults::setValue(gauntletLoopKey, on);
}

bool SettingsScreenModel::moreOpaqueGlass() const
{
    return SettingsScreenTexts::isMoreOpaqueGlass(
        UserDefaults::value(GlassSettings::amountKey).value_or(QVariant()).toString());
}

void SettingsScreenModel::setMoreOpaqueGlass(bool on)
{
    // The key is always written, so a stored value of another kind gives way to a known one.
    UserDefaults::setValue(GlassSettings::amountKey, SettingsScreenTexts::glassAmountFor(on));
}

QString SettingsScreenModel::warpIntensity() const
{
    return NewChatWarp::rawValue(NewChatWarp::storedIntensity());
}

void SettingsScreenModel::setWarpIntensity(const QString &intensity)
{
    if (const auto known = NewChatWarp::intensityFromRawValue(intensity))
        UserDefaults::setValue(NewChatWarp::intensityKey, NewChatWarp::rawValue(*known));
}

QString SettingsScreenModel::starfieldDetail() const
{
    return SettingsScreenTexts::starfieldDetail(warpIntensity());
}

bool SettingsScreenModel::soundEnabled() const
{
    return SoundSettings::storedSoundEnabled();
}

void SettingsScreenModel::setSoundEnabled(bool on)
{
    if (on != soundEnabled())
        UserDefaults::setValue(SoundSettings::enabledKey, on);
}

double SettingsScreenModel::soundVolume() const
{
    return SoundSettings::storedSoundVolume();
}

void SettingsScreenModel::setSoundVolume(double volume)
{
    volume = std::clamp(std::isfinite(volume) ? volume : 0.0, 0.0, 1.0);
    if (volume != soundVolume())
        UserDefaults::setValue(SoundSettings::volumeKey, volume);
}

QString SettingsScreenModel::volumeText() const
{
    return SettingsScreenTexts::volumeText(soundVolume());
}

bool SettingsScreenModel::spaceFieldBed() const
{
    return SoundSettings::storedBedEnabled();
}

void SettingsScreenModel::setSpaceFieldBed(bool on)
{
    if (on != spaceFieldBed())
        UserDefaults::setValue(SoundSettings::bedKey, on);
}

bool SettingsScreenModel::notificationsEnabled() const
{
    return UserDefaults::boolValue(ChatCompletionNotificationCenter::enabledSettingKey, true);
}

void SettingsScreenModel::setNotificationsEnabled(bool on)
{
    if (on != notificationsEnabled())
        UserDefaults::setValue(ChatCompletionNotificationCenter::enabledSettingKey, on);
}

bool SettingsScreenModel::computerUseEnabled() const
{
    return ComputerUseBridge::isEnabled();
}

void SettingsScreenModel::setComputerUseEnabled(bool on)
{
    if (on != computerUseEnabled())
        UserDefaults::setValue(ComputerUseBridge::enabledKey, on);
}

QString SettingsScreenModel::appVersion() const
{
    return SettingsScreenTexts::appVersionText(QStringLiteral(CORVANE_VERSION), QStringLiteral(CORVANE_BUILD));
}

QString SettingsScreenModel::systemVersion() const
{
    return QSysInfo::prettyProductName();
}

QVariantList SettingsScreenModel::ageOptions(int currentDays) const
{
    return menuEntries(SettingsScreenTexts::agePresetDays, currentDays, &SettingsScreenTexts::ageText);
}

QVariantList SettingsScreenModel::countOptions(int currentCount) const
{
    return menuEntries(SettingsScreenTexts::countPresets, currentCount, &SettingsScreenTexts::countText);
}

QString SettingsScreenModel::ageText(int days) const
{
    return SettingsScreenTexts::ageText(days);
}

QString SettingsScreenModel::countText(int count) const
{
    return SettingsScreenTexts::countText(count);
}

bool SettingsScreenModel::hasNotificationSettings() const
{
    return DesktopNotificationSettings::find().has_value();
}

bool SettingsScreenModel::openNotificationSettings()
{
    return DesktopNotificationSettings::open();
}

void SettingsScreenModel::setKimiKeyDraft(const QString &draft)
{
    if (draft == m_kimiKeyDraft)
        return;
    m_kimiKeyDraft = draft;
    Q_EMIT kimiChanged();
}

bool SettingsScreenModel::canConnectKimi() const
{
    return SettingsScreenTexts::canConnectKey(m_kimiKeyDraft);
}

void SettingsScreenModel::finishKimiConnect(const QString &error)
{
    if (error.isEmpty()) {
        m_kimiKeyDraft.clear();
        m_kimiConnectionMessage = u"Kimi Code is connected and its models are available in the composer."_s;
    } else {
        m_kimiConnectionMessage = error;
    }
    Q_EMIT kimiChanged();
}

void SettingsScreenModel::noteKimiDisconnected()
{
    m_kimiKeyDraft.clear();
    m_kimiConnectionMessage = u"Kimi Code was disconnected and its key was removed from the keychain."_s;
    Q_EMIT kimiChanged();
}

QString SettingsScreenModel::kimiConsoleAddress() const
{
    const QString stored = UserDefaults::value(kimiConsoleKey).value_or(QVariant()).toString().trimmed();
    const QUrl url(stored.isEmpty() ? u"https://www.kimi.com/code/console"_s : stored, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty() ? url.toString() : QString();
}

bool SettingsScreenModel::openKimiConsole() const
{
    const QString address = kimiConsoleAddress();
    return !address.isEmpty() && QDesktopServices::openUrl(QUrl(address));
}
