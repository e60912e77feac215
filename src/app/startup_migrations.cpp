#include "app/startup_migrations.h"

#include "platform/app_paths.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"

#include <QDir>
#include <QFileInfo>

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
    Preferences &preferences = Preferences::instance();
    if (preferences.value(Preferences::legacyDefaultsMerged))
        return;
    // A value the current settings hold wins over the earlier one.
    UserDefaults::copyMissingFrom(legacyApplication);
    preferences.set(Preferences::legacyDefaultsMerged, true);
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
