#include "platform/user_defaults.h"

using namespace Qt::StringLiterals;

namespace UserDefaults {

std::optional<QVariant> value(const QString &key)
{
    const QSettings settings(organization, application);
    if (!settings.contains(key))
        return std::nullopt;
    return settings.value(key);
}

bool boolValue(const QString &key, bool fallback)
{
    const std::optional<QVariant> stored = value(key);
    if (!stored)
        return fallback;
    // The INI backend gives booleans back as the strings "true" and "false".
    if (stored->typeId() == QMetaType::QString) {
        const QString text = stored->toString().trimmed().toLower();
        if (text == "true"_L1 || text == "1"_L1)
            return true;
        if (text == "false"_L1 || text == "0"_L1)
            return false;
        return fallback;
    }
    if (stored->canConvert<bool>())
        return stored->toBool();
    return fallback;
}

void setValue(const QString &key, const QVariant &value)
{
    QSettings settings(organization, application);
    settings.setValue(key, value);
}

void remove(const QString &key)
{
    QSettings settings(organization, application);
    settings.remove(key);
}

} // namespace UserDefaults
