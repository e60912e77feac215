#include "viewmodel/settings/screen/settings_screen_model.h"

#include "platform/desktop_notification_settings.h"
#include "platform/preferences.h"
#include "viewmodel/settings/screen/settings_screen_texts.h"
#include "viewmodel/settings/warp_intensity.h"

#include <QDesktopServices>
#include <QSysInfo>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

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
    m_diagnostics.setObjectName(QStringLiteral("computerUseDiagnostics"));
    Preferences &preferences = Preferences::instance();
    for (const auto &preference :
        { Preferences::usageHoverPreview, Preferences::gauntletLoop, Preferences::soundEnabled,
            Preferences::spaceFieldBed, Preferences::notificationsEnabled, Preferences::computerUseEnabled })
        preferences.observe(preference, this, [this] { Q_EMIT storedChanged(); });
    preferences.observe(Preferences::soundVolume, this, [this] { Q_EMIT storedChanged(); });
    preferences.observe(Preferences::glassAmount, this, [this] { Q_EMIT storedChanged(); });
    preferences.observe(Preferences::warpIntensity, this, [this] { Q_EMIT storedChanged(); });
}

bool SettingsScreenModel::usageHoverPreview() const
{
    return Preferences::instance().value(Preferences::usageHoverPreview);
}

void SettingsScreenModel::setUsageHoverPreview(bool on)
{
    if (on != usageHoverPreview())
        Preferences::instance().set(Preferences::usageHoverPreview, on);
}

bool SettingsScreenModel::gauntletLoop() const
{
    return Preferences::instance().value(Preferences::gauntletLoop);
}

void SettingsScreenModel::setGauntletLoop(bool on)
{
    if (on != gauntletLoop())
        Preferences::instance().set(Preferences::gauntletLoop, on);
}

bool SettingsScreenModel::moreOpaqueGlass() const
{
    return SettingsScreenTexts::isMoreOpaqueGlass(Preferences::instance().value(Preferences::glassAmount));
}

void SettingsScreenModel::setMoreOpaqueGlass(bool on)
{
    // The key is always written, so a stored value of another kind gives way to a known one.
    Preferences::instance().set(Preferences::glassAmount, SettingsScreenTexts::glassAmountFor(on));
}

QString SettingsScreenModel::warpIntensity() const
{
    return NewChatWarp::rawValue(NewChatWarp::storedIntensity());
}

void SettingsScreenModel::setWarpIntensity(const QString &intensity)
{
    if (const auto known = NewChatWarp::intensityFromRawValue(intensity))
        Preferences::instance().set(Preferences::warpIntensity, NewChatWarp::rawValue(*known));
}

QString SettingsScreenModel::starfieldDetail() const
{
    return SettingsScreenTexts::starfieldDetail(warpIntensity());
}

bool SettingsScreenModel::soundEnabled() const
{
    return Preferences::instance().value(Preferences::soundEnabled);
}

void SettingsScreenModel::setSoundEnabled(bool on)
{
    if (on != soundEnabled())
        Preferences::instance().set(Preferences::soundEnabled, on);
}

double SettingsScreenModel::soundVolume() const
{
    return Preferences::instance().value(Preferences::soundVolume);
}

void SettingsScreenModel::setSoundVolume(double volume)
{
    volume = std::isfinite(volume) ? volume : 0.0;
    if (std::clamp(volume, Preferences::soundVolume.minimum, Preferences::soundVolume.maximum) != soundVolume())
        Preferences::instance().set(Preferences::soundVolume, volume);
}

QString SettingsScreenModel::volumeText() const
{
    return SettingsScreenTexts::volumeText(soundVolume());
}

bool SettingsScreenModel::spaceFieldBed() const
{
    return Preferences::instance().value(Preferences::spaceFieldBed);
}

void SettingsScreenModel::setSpaceFieldBed(bool on)
{
    if (on != spaceFieldBed())
        Preferences::instance().set(Preferences::spaceFieldBed, on);
}

bool SettingsScreenModel::notificationsEnabled() const
{
    return Preferences::instance().value(Preferences::notificationsEnabled);
}

void SettingsScreenModel::setNotificationsEnabled(bool on)
{
    if (on != notificationsEnabled())
        Preferences::instance().set(Preferences::notificationsEnabled, on);
}

bool SettingsScreenModel::computerUseEnabled() const
{
    return Preferences::instance().value(Preferences::computerUseEnabled);
}

void SettingsScreenModel::setComputerUseEnabled(bool on)
{
    if (on != computerUseEnabled())
        Preferences::instance().set(Preferences::computerUseEnabled, on);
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
    const QString stored = Preferences::instance().value(Preferences::kimiConsoleAddress).trimmed();
    const QUrl url(stored.isEmpty() ? u"https://www.kimi.com/code/console"_s : stored, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty() ? url.toString() : QString();
}

bool SettingsScreenModel::openKimiConsole() const
{
    const QString address = kimiConsoleAddress();
    return !address.isEmpty() && QDesktopServices::openUrl(QUrl(address));
}
