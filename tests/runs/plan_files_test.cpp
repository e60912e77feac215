#include "runs/plan_files.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

TEST(PlanFiles, CandidatesInOrder)
{
    EXPECT_EQ(PlanFiles::planFileCandidates(u"plan.md"_s, u" /p "_s, u"/h"_s, u"/c/plans"_s, u"/w"_s),
        (QStringList{ u"plan.md"_s, u"/h/plan.md"_s, u"/p/plan.md"_s, u"/c/plans/plan.md"_s, u"/w/plan.md"_s }));
    EXPECT_EQ(PlanFiles::planFileCandidates(u"~/x.md"_s, std::nullopt, u"/h"_s, u"/c/plans"_s, u"/w"_s),
        (QStringList{ u"/h/x.md"_s, u"/h/~/x.md"_s, u"/c/plans/~/x.md"_s, u"/w/~/x.md"_s }));
    EXPECT_EQ(PlanFiles::planFileCandidates(u"/abs/x.md"_s, u"/p"_s, u"/h"_s, u"/c/plans"_s, u"/w"_s),
        QStringList{ u"/abs/x.md"_s });
}

TEST(PlanFiles, ResolvesTheFormsAnAgentWrites)
{
    const QString home = TestEnvironment::scratchHome();
    const QString plans = home + u"/config/plans"_s;
    const QString file = TestEnvironment::writeFile(plans + u"/bright-plan.md"_s, "# Plan\n");
    EXPECT_EQ(PlanFiles::resolvePlanFilePath(u"bright-plan.md"_s, std::nullopt, plans), file)
        << "a bare name found in the plans folder";
    EXPECT_EQ(PlanFiles::resolvePlanFilePath(u"`"_s + file + u"`"_s, std::nullopt, plans), file);
    EXPECT_EQ(PlanFiles::resolvePlanFilePath(u"file://"_s + file, std::nullopt, plans), file);
    EXPECT_EQ(PlanFiles::resolvePlanFilePath(u"~/config/plans/bright-plan.md"_s, std::nullopt, plans), file);
    EXPECT_EQ(PlanFiles::resolvePlanFilePath(u"absent.md"_s, std::nullopt, plans), std::nullopt);
    EXPECT_EQ(PlanFiles::resolvePlanFilePath(u" \"\" "_s, std::nullopt, plans), std::nullopt);
}

// A plan path the agent reported may lead anywhere: a FIFO without a writer must not block the
// check, and a device or a huge file must not be read.
TEST(PlanFiles, ContentOnlyFromSmallRegularFiles)
{
    const QString folder = TestEnvironment::scratchHome() + u"/plans"_s;
    EXPECT_TRUE(PlanFiles::planFileHasContent(TestEnvironment::writeFile(folder + u"/a.md"_s, "x")));
    EXPECT_FALSE(PlanFiles::planFileHasContent(TestEnvironment::writeFile(folder + u"/empty.md"_s, "")));
    EXPECT_FALSE(PlanFiles::planFileHasContent(folder + u"/missing.md"_s));
    EXPECT_FALSE(PlanFiles::planFileHasContent(folder));
    EXPECT_FALSE(PlanFiles::planFileHasContent(u"/dev/zero"_s));
    const QString fifo = folder + u"/fifo.md"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(PlanFiles::resolvePlanFilePath(u"fifo.md"_s, folder, folder), fifo) << "found, as it exists";
    EXPECT_FALSE(PlanFiles::planFileHasContent(fifo));
    QFile big(folder + u"/big.md"_s);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(PlanFiles::planFileByteLimit + 1));
    big.close();
    EXPECT_FALSE(PlanFiles::planFileHasContent(big.fileName()));
}
