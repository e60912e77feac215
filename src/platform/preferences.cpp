#include "platform/preferences.h"

#include "platform/detail/application_thread.h"
#include "platform/user_defaults.h"

#include <algorithm>
#include <cmath>

Preferences &Preferences::instance()
{
    // Its signals come on the GUI thread, whichever thread asked first (a value read on a worker).
    static Preferences *preferences = onApplicationThread(new Preferences);
    return *preferences;
}

Preferences::Preferences()
    : m_chatMarkdownEnabled(value(chatMarkdown))
    , m_chatShowImages(value(chatImages))
{
    connect(&UserDefaultsNotifier::instance(), &UserDefaultsNotifier::changed, this, &Preferences::follow);
}

void Preferences::follow(const QString &key)
{
    // The kept values change before anyone hears of the key.
    if (key == chatMarkdown.key) {
        if (const bool enabled = value(chatMarkdown); enabled != m_chatMarkdownEnabled) {
            m_chatMarkdownEnabled = enabled;
            Q_EMIT chatMarkdownEnabledChanged();
        }
    } else if (key == chatImages.key) {
        if (const bool shown = value(chatImages); shown != m_chatShowImages) {
            m_chatShowImages = shown;
            Q_EMIT chatShowImagesChanged();
        }
    }
    Q_EMIT changed(key);
}

bool Preferences::isStoredKey(QLatin1StringView key) const
{
    return UserDefaults::value(key).has_value();
}

std::optional<QString> Preferences::keepAsideKey(QLatin1StringView key)
{
    return UserDefaults::keepAside(key);
}

bool Preferences::value(const BoolPreference &preference) const
{
    return UserDefaults::boolValue(preference.key, preference.fallback);
}

double Preferences::value(const NumberPreference &preference) const
{
    const std::optional<QVariant> stored = UserDefaults::value(preference.key);
    if (!stored)
        return preference.fallback;
    bool isNumber = false;
    const double number = stored->toDouble(&isNumber);
    if (!isNumber || !std::isfinite(number))
        return preference.fallback;
    if (preference.outsideReadsAsFallback && (number < preference.minimum || number > preference.maximum))
        return preference.fallback;
    return std::clamp(number, preference.minimum, preference.maximum);
}

std::optional<int> Preferences::value(const IntegerPreference &preference) const
{
    const std::optional<QVariant> stored = UserDefaults::value(preference.key);
    if (!stored)
        return std::nullopt;
    bool ok = false;
    const int number = stored->toInt(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

namespace {

QString text(const QVariant &stored)
{
    // The INI backend reads an unquoted "a,b" back as a list.
    if (stored.typeId() == QMetaType::QStringList)
        return stored.toStringList().join(u',');
    return stored.toString();
}

} // namespace

QString Preferences::value(const TextPreference &preference) const
{
    const std::optional<QVariant> stored = UserDefaults::value(preference.key);
    return stored ? text(*stored) : QString(preference.fallback);
}

std::optional<QString> Preferences::value(const TextPreferenceFamily &family, const QString &name) const
{
    const std::optional<QVariant> stored = UserDefaults::value(family.prefix + name);
    if (!stored)
        return std::nullopt;
    return text(*stored);
}

std::optional<QByteArray> Preferences::value(const DataPreference &preference) const
{
    const std::optional<QVariant> stored = UserDefaults::value(preference.key);
    if (!stored)
        return std::nullopt;
    return stored->toByteArray();
}

QHash<QString, QString> Preferences::value(const TextMapPreference &preference) const
{
    return UserDefaults::textMap(preference.key);
}

QStringList Preferences::value(const TextListPreference &preference) const
{
    return UserDefaults::textList(preference.key);
}

void Preferences::set(const BoolPreference &preference, bool value)
{
    UserDefaults::setValue(preference.key, value);
}

void Preferences::set(const NumberPreference &preference, double value)
{
    if (!std::isfinite(value))
        return;
    if (preference.outsideReadsAsFallback && (value < preference.minimum || value > preference.maximum))
        return;
    UserDefaults::setValue(preference.key, std::clamp(value, preference.minimum, preference.maximum));
}

void Preferences::set(const IntegerPreference &preference, int value)
{
    UserDefaults::setValue(preference.key, value);
}

void Preferences::set(const TextPreference &preference, const QString &value)
{
    UserDefaults::setValue(preference.key, value);
}

void Preferences::set(const TextMapPreference &preference, const QHash<QString, QString> &value)
{
    UserDefaults::setTextMap(preference.key, value);
}

void Preferences::set(const TextListPreference &preference, const QStringList &value)
{
    UserDefaults::setTextList(preference.key, value);
}

void Preferences::set(const DataPreference &preference, const QByteArray &value)
{
    UserDefaults::setValue(preference.key, value);
}

void Preferences::set(const TextPreferenceFamily &family, const QString &name, const QString &value)
{
    UserDefaults::setValue(family.prefix + name, value);
}
