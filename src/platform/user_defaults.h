#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <optional>

// The application's persistent settings: QSettings of the fixed names below (never Qt's application
// or organisation names, which helper modes do not set), with the dotted keys as they are.
namespace UserDefaults {

inline constexpr QLatin1StringView organization{ "qel" };
inline constexpr QLatin1StringView application{ "Corvane" };

// The stored value of a dotted key ("tarnwick.notifications.enabled"); absent when the key was never
// set. Any thread: each call opens the settings afresh.
std::optional<QVariant> value(const QString &key);

// A stored boolean; `fallback` when the key is absent or holds no boolean.
bool boolValue(const QString &key, bool fallback);

void setValue(const QString &key, const QVariant &value);
void remove(const QString &key);

} // namespace UserDefaults
