#include "platform/user_defaults.h"
#include "viewmodel/settings/composer_inset_memo.h"

#include <gtest/gtest.h>

TEST(ComposerInsetMemo, ReadsInRangeAndStoresRealChanges)
{
    EXPECT_DOUBLE_EQ(ComposerInsetMemo::remembered(), 148);
    for (const double outside : { 79.9, 420.5 }) {
        ComposerInsetMemo::store(outside);
        EXPECT_FALSE(UserDefaults::value(Preferences::composerInsetHeight.key)) << outside;
    }
    ComposerInsetMemo::store(148.8);
    EXPECT_FALSE(UserDefaults::value(Preferences::composerInsetHeight.key));
    ComposerInsetMemo::store(149.5);
    EXPECT_DOUBLE_EQ(ComposerInsetMemo::remembered(), 149.5);
    ComposerInsetMemo::store(80);
    EXPECT_DOUBLE_EQ(ComposerInsetMemo::remembered(), 80);

    // An out-of-range stored value reads as 148 and is what a new height is compared with.
    UserDefaults::setValue(Preferences::composerInsetHeight.key, 500);
    EXPECT_DOUBLE_EQ(ComposerInsetMemo::remembered(), 148);
    ComposerInsetMemo::store(148.5);
    EXPECT_DOUBLE_EQ(UserDefaults::value(Preferences::composerInsetHeight.key)->toDouble(), 500);
}
