#include "threads/thread_folders.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ThreadFolders, UserAddedFoldersAreTitledByTheirLastComponent)
{
    QList<ClaudeThreadFolder> folders = ThreadFolders::userAddedFolders({ u"/srv/app"_s, u"/"_s, u"/srv/site/"_s });
    std::sort(folders.begin(), folders.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
    ASSERT_EQ(folders.size(), 3);
    const QList<std::pair<QString, QString>> expected{ { u"/"_s, u"/"_s }, { u"/srv/app"_s, u"app"_s },
        { u"/srv/site/"_s, u"site"_s } };
    for (qsizetype i = 0; i < folders.size(); ++i) {
        EXPECT_EQ(folders.at(i).id, expected.at(i).first);
        EXPECT_EQ(folders.at(i).projectPath, expected.at(i).first);
        EXPECT_EQ(folders.at(i).title, expected.at(i).second);
        EXPECT_TRUE(folders.at(i).threads.isEmpty());
    }
}

TEST(ThreadFolders, NeighboursAreUpToThreeOnEachSide)
{
    ClaudeThreadFolder folder;
    QStringList ids;
    for (int i = 0; i < 10; ++i) {
        ClaudeThreadSummary thread;
        thread.id = u"t%1"_s.arg(i);
        folder.threads.append(thread);
        ids.append(thread.id);
    }
    EXPECT_EQ(ThreadFolders::neighbourThreadIDs(folder, u"t0"_s), ids.mid(0, 4));
    EXPECT_EQ(ThreadFolders::neighbourThreadIDs(folder, u"t5"_s), ids.mid(2, 7));
    EXPECT_EQ(ThreadFolders::neighbourThreadIDs(folder, u"t9"_s), ids.mid(6, 4));
    EXPECT_EQ(ThreadFolders::neighbourThreadIDs(folder, u"missing"_s), QStringList());
    EXPECT_EQ(ThreadFolders::neighbourThreadIDs(ClaudeThreadFolder{}, u"t0"_s), QStringList());
}
