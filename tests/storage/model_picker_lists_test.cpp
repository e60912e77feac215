#include "storage/model_picker_lists.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ModelPickerLists;

namespace {

struct ListCase {
    const char *name;
    QString id;
    QString stored;
    QString expected;
};

class Recents : public testing::TestWithParam<ListCase>
{
};

TEST_P(Recents, RecordingPutsTheIdInFrontOnceAndKeepsSix)
{
    EXPECT_EQ(updatedRecents(GetParam().id, GetParam().stored), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ModelPickerLists, Recents,
    testing::Values(ListCase{ "IntoEmpty", u"a"_s, {}, u"a"_s }, ListCase{ "Second", u"b"_s, u"a"_s, u"b,a"_s },
        ListCase{ "MovesToFront", u"c"_s, u"a,b,c,d"_s, u"c,a,b,d"_s },
        ListCase{ "DropsTheOldest", u"g"_s, u"a,b,c,d,e,f"_s, u"g,a,b,c,d,e"_s },
        ListCase{ "EveryCopyRemoved", u"a"_s, u"a,b,a"_s, u"a,b"_s },
        ListCase{ "StrayCommasAbsorbed", u"c"_s, u",a,,b,"_s, u"c,a,b"_s }),
    [](const auto &info) { return std::string(info.param.name); });

class Favorites : public testing::TestWithParam<ListCase>
{
};

TEST_P(Favorites, TogglingRemovesTheFirstCopyOrAppends)
{
    EXPECT_EQ(toggledFavorites(GetParam().id, GetParam().stored), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ModelPickerLists, Favorites,
    testing::Values(ListCase{ "IntoEmpty", u"x"_s, {}, u"x"_s }, ListCase{ "Removed", u"x"_s, u"a,x,b"_s, u"a,b"_s },
        ListCase{ "OnlyTheFirstCopy", u"x"_s, u"x,a,x"_s, u"a,x"_s },
        ListCase{ "AppendedLast", u"c"_s, u"a,b"_s, u"a,b,c"_s },
        ListCase{ "ComparedExactly", u"A"_s, u"a"_s, u"a,A"_s }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ModelPickerLists, ParsingDropsEmptyPiecesAndKeepsEverythingElse)
{
    EXPECT_TRUE(parseIDList({}).isEmpty());
    EXPECT_EQ(parseIDList(u",a,,b,"_s), (QStringList{ u"a"_s, u"b"_s }));
    EXPECT_EQ(parseIDList(u"a, b,a"_s), (QStringList{ u"a"_s, u" b"_s, u"a"_s }));
}

TEST(ModelPickerLists, ShortlistIsFavouritesThenRecentsThatAreNotFavourites)
{
    EXPECT_EQ(shortlistIDs(u"b,a"_s, u"a,c,b,d"_s), (QStringList{ u"b"_s, u"a"_s, u"c"_s, u"d"_s }));
    EXPECT_EQ(shortlistIDs({}, u"c,a,c"_s), (QStringList{ u"c"_s, u"a"_s, u"c"_s }));
    EXPECT_EQ(shortlistIDs(u"a,a"_s, {}), (QStringList{ u"a"_s, u"a"_s }));
}

} // namespace
