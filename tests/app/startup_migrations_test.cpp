#include "app/startup_migrations.h"
#include "platform/app_paths.h"
#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(StartupMigrations, EarlierSettingsAreMergedOnceWithTheCurrentOnesWinning)
{
    {
        QSettings legacy(UserDefaults::organization, u"Tarnwick"_s);
        legacy.setValue(u"tarnwick.a"_s, 1);
        legacy.setValue(u"tarnwick.b"_s, 2);
    }
    UserDefaults::setValue(u"tarnwick.b"_s, 3);

    StartupMigrations::migrateLegacyUserDefaults();
    EXPECT_EQ(UserDefaults::value(u"tarnwick.a"_s)->toInt(), 1);
    EXPECT_EQ(UserDefaults::value(u"tarnwick.b"_s)->toInt(), 3);
    {
        QSettings legacy(UserDefaults::organization, u"Tarnwick"_s);
        EXPECT_EQ(legacy.value(u"tarnwick.b"_s).toInt(), 2) << "the earlier settings stay as they were";
    }

    // A key removed since stays removed at the next start.
    UserDefaults::remove(u"tarnwick.a"_s);
    StartupMigrations::migrateLegacyUserDefaults();
    EXPECT_FALSE(UserDefaults::value(u"tarnwick.a"_s));
}

TEST(StartupMigrations, WithoutEarlierSettingsOnlyTheMarkerIsWritten)
{
    StartupMigrations::migrateLegacyUserDefaults();
    const QSettings current(UserDefaults::organization, UserDefaults::application);
    EXPECT_EQ(current.allKeys(), QStringList{ Preferences::legacyDefaultsMerged.key });
}

TEST(StartupMigrations, EarlierDataFolderMovesOnlyWhenNothingIsInItsPlace)
{
    const QString legacy = AppPaths::legacyDataDirectory();
    const QString current = AppPaths::dataDirectory();
    TestEnvironment::writeFile(legacy + u"/agent-runs/a.json"_s, "{}");

    StartupMigrations::migrateLegacyApplicationSupportFolder();
    EXPECT_TRUE(QFile::exists(current + u"/agent-runs/a.json"_s));
    EXPECT_FALSE(QFile::exists(legacy));

    // Both present: nothing moves or merges, however little the current folder holds.
    TestEnvironment::writeFile(legacy + u"/thread-metadata.json"_s, "{}");
    QDir(current).removeRecursively();
    QDir().mkpath(current);
    StartupMigrations::migrateLegacyApplicationSupportFolder();
    EXPECT_TRUE(QFile::exists(legacy + u"/thread-metadata.json"_s));
    EXPECT_FALSE(QFile::exists(current + u"/thread-metadata.json"_s));

    // A dangling link in the current folder's place counts as something there.
    QDir(current).removeRecursively();
    ASSERT_TRUE(QFile::link(u"/nonexistent-target"_s, current));
    StartupMigrations::migrateLegacyApplicationSupportFolder();
    EXPECT_TRUE(QFile::exists(legacy + u"/thread-metadata.json"_s));
}
