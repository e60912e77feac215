#include "model/path_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(PathText, ClaudeProjectFolderNamesAsTheCliWritesThem)
{
    qputenv("HOME", "/home/dev_user"); // the next test gets its own scratch home again
    const std::pair<QString, QString> cases[] = {
        { u"/home/dev/projects/app"_s, u"-home-dev-projects-app"_s },
        { u"/tmp/peers/odd_dir.v1/work"_s, u"-tmp-peers-odd-dir-v1-work"_s },
        { u" /tmp/peers/odd_dir.v1/work/ "_s, u"-tmp-peers-odd-dir-v1-work"_s },
        { u" /home/dev/my project/ "_s, u"-home-dev-my-project"_s },
        { u"/home/dev/caf\u00e9"_s, u"-home-dev-caf-"_s },
        { u"/srv/w\u00f6rk dir"_s, u"-srv-w-rk-dir"_s },
        { u"/srv/w\u00f6rk dir/../x"_s, u"-srv-x"_s },
        { u"/home/dev/a/../b"_s, u"-home-dev-b"_s },
        { u"~/code/app"_s, u"-home-dev-user-code-app"_s },
        { u"~"_s, u"-home-dev-user"_s },
        { u"/"_s, u"-"_s },
        { u"  "_s, QString() },
    };
    for (const auto &[path, folder] : cases)
        EXPECT_EQ(PathText::encodedClaudeProjectFolderName(path), folder) << path.toStdString();
}

TEST(PathText, AbbreviatingHomeOnlyAtAFolderBoundary)
{
    const std::pair<QString, QString> cases[] = {
        { u"/home/ada/src/app"_s, u"~/src/app"_s },
        { u"/home/ada"_s, u"~"_s },
        { u"/home/adam/src"_s, u"/home/adam/src"_s },
        { u"/srv/home/ada"_s, u"/srv/home/ada"_s },
        { u"/"_s, u"/"_s },
    };
    for (const auto &[path, shown] : cases)
        EXPECT_EQ(PathText::abbreviatingHome(path, u"/home/ada"_s), shown) << path.toStdString();
    EXPECT_EQ(PathText::abbreviatingHome(u"/srv"_s, u"/"_s), u"/srv"_s);
}
