#include "model/subagent_color_palette.h"
#include "runs/run_keys.h"
#include "runs/subagent_nicknames.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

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
