#include "git/git_repository_service.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace GitRepositoryService;

namespace {

// A repository with one commit of a.txt ("one\ntwo\n") in the test's scratch home.
class GitRepository : public testing::Test
{
protected:
    void SetUp() override
    {
        m_root = TestEnvironment::scratchHome() + u"/repo"_s;
        QDir().mkpath(m_root);
        git({ u"init"_s, u"-q"_s });
        git({ u"config"_s, u"user.email"_s, u"test@example.invalid"_s });
        git({ u"config"_s, u"user.name"_s, u"Test"_s });
        write(u"a.txt"_s, "one\ntwo\n");
        git({ u"add"_s, u"a.txt"_s });
        git({ u"commit"_s, u"-q"_s, u"-m"_s, u"first"_s });
    }

    void git(const QStringList &arguments) const
    {
        const auto result = runGit(QStringList{ u"-C"_s, m_root } + arguments);
        ASSERT_TRUE(result && result->exitStatus == 0) << (result ? result->output.toStdString() : "no git");
    }
    void write(const QString &name, const QByteArray &content) const
    {
        QFile file(m_root + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QString head() const { return runGit({ u"-C"_s, m_root, u"rev-parse"_s, u"HEAD"_s })->output.trimmed(); }

    QString m_root;
};

} // namespace

TEST_F(GitRepository, WorkingTreeRefIsHeadUntilTrackedFilesChange)
{
    const auto clean = captureWorkingTreeRef(m_root + u"/."_s);
    ASSERT_TRUE(clean && *clean);
    EXPECT_EQ(**clean, head());

    write(u"a.txt"_s, "one\n2\nthree\n");
    write(u"untracked.txt"_s, "new\n");
    const auto changed = captureWorkingTreeRef(m_root);
    ASSERT_TRUE(changed && *changed);
    EXPECT_NE(**changed, head());
    EXPECT_TRUE(runGit({ u"-C"_s, m_root, u"stash"_s, u"list"_s })->output.isEmpty()) << "the stash list stays empty";

    const auto files = diffFilesBetweenRefs(m_root, u" "_s + **clean, **changed + u"\n"_s);
    ASSERT_TRUE(files);
    EXPECT_EQ(*files, (QList<GitDiffFile>{ { u"a.txt"_s, 2, 1 } })) << "untracked files are not in the ref";
    EXPECT_EQ(diffFilesBetweenRefs(m_root, u" "_s, **changed), QList<GitDiffFile>());
}

TEST(GitRepositoryService, FolderOutsideARepository)
{
    const QString folder = TestEnvironment::scratchHome() + u"/plain"_s;
    QDir().mkpath(folder);
    const auto ref = captureWorkingTreeRef(folder);
    ASSERT_FALSE(ref);
    EXPECT_EQ(userMessage(ref.error()), u"Current path is not inside a Git repository."_s);
}

TEST(GitRepositoryService, NumstatCountsBinaryFilesAsZero)
{
    const auto counts = parseNumstat(u"3\t1\ta b.txt\n-\t-\timage.png\nbroken line\n"_s);
    EXPECT_EQ(counts.value(u"a b.txt"_s), std::make_pair(qint64(3), qint64(1)));
    EXPECT_EQ(counts.value(u"image.png"_s), std::make_pair(qint64(0), qint64(0)));
    EXPECT_EQ(counts.size(), 2);
}
