#include "model/message_text.h"
#include "model/plain_text.h"
#include "model/subagent_color_palette.h"
#include "runs/run_keys.h"
#include "runs/subagent_nicknames.h"
#include "runs/text_normalizers.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace TextNormalizers;

TEST(TextNormalizers, ProvisionalTitleTakesTheFirstFiveWords)
{
    EXPECT_EQ(provisionalThreadTitle(u"  fix\tthe   login\nbutton on the page "_s), u"fix the login button on"_s);
    EXPECT_EQ(provisionalThreadTitle(u"refactor"_s), u"refactor"_s);
    EXPECT_EQ(provisionalThreadTitle(u" \n\t "_s), u"New Thread"_s);
}

TEST(TextNormalizers, WhitespaceAndTrimming)
{
    EXPECT_EQ(PlainText::nonBlankTrimmed(std::nullopt), std::nullopt);
    EXPECT_EQ(PlainText::nonBlankTrimmed(u" \n"_s), std::nullopt);
    EXPECT_EQ(PlainText::nonBlankTrimmed(u" a b "_s), u"a b"_s);
    EXPECT_EQ(collapsedWhitespace(u"  a \n\t b  "_s), u"a b"_s);
    EXPECT_EQ(MessageText::normalizedComparisonText(u" Hello\u00A0  WORLD "_s), u"hello world"_s);
}

TEST(TextNormalizers, DirectoryPathsAreStandardized)
{
    EXPECT_EQ(standardizedDirectoryPath(u"  "_s), QString());
    EXPECT_EQ(standardizedDirectoryPath(u" /a/b/../c/./d/ "_s), u"/a/c/d"_s);
    EXPECT_EQ(standardizedDirectoryPath(u"/"_s), u"/"_s);
    EXPECT_EQ(standardizedDirectoryPath(u"rel/x"_s), QDir::current().absoluteFilePath(u"rel/x"_s));
}

TEST(TextNormalizers, PlanFilePathsLoseQuotesAndFileScheme)
{
    EXPECT_EQ(normalizedPlanFilePath(u" `\"/p/plan.md\"` \n"_s), u"/p/plan.md"_s);
    EXPECT_EQ(normalizedPlanFilePath(u"'file:///p/my%20plan.md'"_s), u"/p/my plan.md"_s);
    EXPECT_EQ(normalizedPlanFilePath(u"plans/next.md"_s), u"plans/next.md"_s);
}

TEST(RunKeys, PairAndScopedKeys)
{
    EXPECT_EQ(RunKeys::trimmedPairKey(u" run "_s, u" /a b "_s), u"run|/a b"_s);
    EXPECT_EQ(RunKeys::scopedKey(u" k "_s, u" s "_s), u"s|k"_s);
    EXPECT_EQ(RunKeys::scopedKey(u" k "_s, u"  "_s), u"k"_s);
    EXPECT_EQ(RunKeys::scopedKey(u" k "_s, std::nullopt), u"k"_s);
}

TEST(SubagentNicknames, PoolHoldsFortyNineDistinctWordsAndColoursFollowThePalette)
{
    EXPECT_EQ(SubagentNicknames::colorCount, subagentColorPalette().size());
    const QStringList &pool = SubagentNicknames::pool();
    EXPECT_EQ(pool.size(), 49);
    EXPECT_EQ(QSet<QString>(pool.cbegin(), pool.cend()).size(), 49);
    for (const QString &name : pool)
        EXPECT_FALSE(name.contains(u' ')) << name.toStdString();
}

TEST(SubagentNicknames, UnusedNamesAndColoursFirstThenNumberedNames)
{
    const QStringList &pool = SubagentNicknames::pool();
    QSet<QString> used(pool.cbegin(), pool.cend() - 1);
    QSet<int> colours;
    for (int index = 0; index < SubagentNicknames::colorCount - 1; ++index)
        colours.insert(index);
    EXPECT_EQ(SubagentNicknames::nextSubagentNickname(used, colours),
        (SubagentNicknames::Nickname{ pool.last(), SubagentNicknames::colorCount - 1 }));

    used.insert(pool.last());
    colours.insert(SubagentNicknames::colorCount - 1);
    const auto second = SubagentNicknames::nextSubagentNickname(used, colours);
    EXPECT_TRUE(second.nickname.endsWith(u" 2"_s)) << second.nickname.toStdString();
    EXPECT_TRUE(pool.contains(second.nickname.chopped(2)));
    EXPECT_GE(second.colorIndex, 0);
    EXPECT_LT(second.colorIndex, SubagentNicknames::colorCount);

    for (const QString &name : pool)
        used.insert(name + u" 2"_s);
    EXPECT_TRUE(SubagentNicknames::nextSubagentNickname(used, colours).nickname.endsWith(u" 3"_s));
}
