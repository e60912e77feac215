#include "computeruse/computer_use_helper.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using ComputerUseHelperBridge::runIfRequested;

namespace {

// Runs the helper mode with the arguments and returns its status and what it wrote.
std::pair<std::optional<int>, QByteArray> run(const QStringList &arguments, const QString &helper)
{
    std::FILE *output = std::tmpfile();
    const std::optional<int> status = runIfRequested(arguments, helper, output);
    std::rewind(output);
    QByteArray written;
    char buffer[512];
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, output))
        written.append(buffer, qsizetype(n));
    std::fclose(output);
    return { status, written };
}

} // namespace

TEST(ComputerUseHelper, OnlyAWholeFlagFollowedByACommandSelectsTheMode)
{
    for (const QStringList &arguments :
        { QStringList{ u"corvane"_s }, QStringList{ u"corvane"_s, u"--corvane-computer-use-helper"_s },
            QStringList{ u"corvane"_s, u"--corvane-computer-use-helper=list-apps"_s },
            QStringList{ u"corvane"_s, u"--Corvane-Computer-Use-Helper"_s, u"list-apps"_s } }) {
        const auto [status, written] = run(arguments, u"/nonexistent/helper"_s);
        EXPECT_FALSE(status) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(written.isEmpty());
    }
}

TEST(ComputerUseHelper, AMissingHelperProgramIsOneSortedErrorLine)
{
    const QTemporaryDir folder;
    const QString helper = folder.path() + u"/corvane-computer-use-helper"_s;
    const auto [status, written] = run({ u"corvane"_s, u"--corvane-computer-use-helper"_s, u"list-apps"_s }, helper);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(written,
        (u"{\"error\":\"The computer-use helper cannot be started: "_s + helper
            + u" (No such file or directory)\",\"ok\":false}\n"_s)
            .toUtf8());
}

TEST(ComputerUseHelper, TheHelperProgramSitsBesideTheExecutable)
{
    const QString helper = ComputerUseHelperBridge::helperExecutable();
    EXPECT_TRUE(helper.endsWith(u"/corvane-computer-use-helper"_s)) << helper.toStdString();
    EXPECT_EQ(QFileInfo(helper).absolutePath(), QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
}
