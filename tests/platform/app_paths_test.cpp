#include "platform/app_paths.h"
#include "test_environment.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(AppPaths, DataFolderFollowsXdgDataHome)
{
    qputenv("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(AppPaths::dataDirectory(), u"/srv/data/Corvane"_s);
    EXPECT_EQ(AppPaths::dataPath(u"agent-runs/a.json"_s), u"/srv/data/Corvane/agent-runs/a.json"_s);
    EXPECT_EQ(AppPaths::legacyDataDirectory(), u"/srv/data/Tarnwick"_s);
}

TEST(AppPaths, UnsetOrRelativeXdgDataHomeFallsBackToTheHomeFolder)
{
    const QString expected = TestEnvironment::scratchHome() + u"/.local/share/Corvane"_s;
    for (const QByteArray &value : { QByteArray(), QByteArray("relative/data") }) {
        qputenv("XDG_DATA_HOME", value);
        EXPECT_EQ(AppPaths::dataDirectory(), expected) << value.constData();
    }
}
