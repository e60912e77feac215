#include "threads/thread_titles.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

ClaudeThreadSummary thread(const QString &id, const QString &title)
{
    ClaudeThreadSummary summary;
    summary.id = id;
    summary.title = title;
    summary.preview = u"preview of "_s + id;
    return summary;
}

} // namespace

TEST(ThreadTitles, RenamesEveryThreadOfTheIdAndNothingElse)
{
    const QList<ClaudeThreadFolder> folders{
        { u"/a"_s, u"a"_s, u"/a"_s, { thread(u"t1"_s, u"Old"_s), thread(u"t2"_s, u"Other"_s) } },
        { u"/b"_s, u"b"_s, u"/b"_s, { thread(u"t3"_s, u"Third"_s) } },
        { u"/c"_s, u"c"_s, u"/c"_s, { thread(u"t1"_s, u"Old too"_s) } },
    };
    QList<ClaudeThreadFolder> expected = folders;
    expected[0].threads[0].title = u"New title"_s;
    expected[2].threads[0].title = u"New title"_s;
    const QList<ClaudeThreadFolder> renamed = ThreadTitles::foldersRenamingThread(folders, u"t1"_s, u"New title"_s);
    ASSERT_EQ(renamed.size(), expected.size());
    for (qsizetype i = 0; i < renamed.size(); ++i) {
        EXPECT_EQ(renamed[i].id, expected[i].id);
        EXPECT_EQ(renamed[i].threads, expected[i].threads) << "folder " << i;
    }
    const QList<ClaudeThreadFolder> untouched = ThreadTitles::foldersRenamingThread(folders, u"t9"_s, u"X"_s);
    for (qsizetype i = 0; i < folders.size(); ++i)
        EXPECT_EQ(untouched[i].threads, folders[i].threads);
}
