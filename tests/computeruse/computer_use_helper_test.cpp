#include "computeruse/computer_use_helper.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using ComputerUseHelperBridge::runIfRequested;

namespace {

// Runs the helper mode with the arguments and returns its status and what it wrote.
std::pair<std::optional<int>, QByteArray> run(const QStringList &arguments)
{
    std::FILE *output = std::tmpfile();
    const std::optional<int> status = runIfRequested(arguments, output);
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
        const auto [status, written] = run(arguments);
        EXPECT_FALSE(status) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(written.isEmpty());
    }
}

TEST(ComputerUseHelper, AnswersWithOneSortedJsonLine)
{
    // The helper flag wins over a bridge flag later in the list.
    auto [status, written]
        = run({ u"corvane"_s, u"--corvane-computer-use-helper"_s, u"list-apps"_s, u"--corvane-permission-bridge"_s });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(written,
        R"({"error":"Computer use is not available in this build.","ok":false})"
        "\n");

    std::tie(status, written) = run({ u"corvane"_s, u"--corvane-computer-use-helper"_s, u"List-Apps"_s });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(written,
        R"({"error":"Unknown command: List-Apps","ok":false})"
        "\n");
}
