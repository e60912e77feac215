#pragma once

#include <QSettings>

// The application's persistent settings: QSettings of the fixed names below (never Qt's application
// or organisation names, which helper modes do not set), with the dotted keys as they are.
namespace UserDefaults {

inline constexpr QLatin1StringView organization{ "qel" };
inline constexpr QLatin1StringView application{ "Corvane" };

} // namespace UserDefaults
