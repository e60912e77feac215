#include "app/startup_migrations.h"

#include "platform/app_paths.h"
#include "platform/user_defaults.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace StartupMigrations {

namespace {

constexpr QLatin1StringView legacyApplication{ "Tarnwick" };

// Anything at the path, a dangling symbolic link included.
bool itemExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

void migrateLegacyUserDefaults()
{
    if (UserDefaults::boolValue(legacyDefaultsMigratedKey, false))
        return;
    const QSettings legacy(UserDefaults::organization, legacyApplication);
    const QStringList keys = legacy.allKeys();
    // A value the current settings hold wins over the earlier one.
    for (const QString &key : keys) {
        if (!UserDefaults::value(key))
            UserDefaults::setValue(key, legacy.value(key));
    }
    UserDefaults::setValue(legacyDefaultsMigratedKey, true);
}

void migrateLegacyApplicationSupportFolder()
{
    const QString legacy = AppPaths::legacyDataDirectory();
    const QString current = AppPaths::dataDirectory();
    if (!itemExists(legacy) || itemExists(current))
        return;
    QDir().mkpath(QFileInfo(current).absolutePath());
    QDir().rename(legacy, current);
}

} // namespace StartupMigrations
