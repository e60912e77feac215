#include "test_environment.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(TestEnvironment, EveryFolderOfTheUserLiesInTheScratchHome)
{
    const QString home = TestEnvironment::scratchHome();
    ASSERT_FALSE(home.isEmpty());
    EXPECT_EQ(QDir::homePath(), home);
    for (const char *name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "CLAUDE_CONFIG_DIR", "CODEX_HOME" })
        EXPECT_TRUE(qEnvironmentVariable(name).startsWith(home + u'/')) << name;
    EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).startsWith(home));
}
