#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "ui/newchat/new_chat_stage.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(NewChatStageLayout, SizeClassesAndHeroPadding)
{
    // Stage height = H - max(76, inset + 16) - 58.
    EXPECT_TRUE(NewChatStageLayout::make(759, 2000, 148).isCompact);
    const NewChatStageLayout regular = NewChatStageLayout::make(760, 440 + 164 + 58, 148);
    EXPECT_DOUBLE_EQ(regular.stageHeight, 440);
    EXPECT_FALSE(regular.isCompact);
    EXPECT_FALSE(regular.isLarge);
    EXPECT_TRUE(NewChatStageLayout::make(1280, 720 + 164 + 58, 148).isLarge);
    EXPECT_FALSE(NewChatStageLayout::make(1279, 720 + 164 + 58, 148).isLarge);

    // A composer of 50 reserves 76; a very short pane still gets a 180-point stage.
    EXPECT_DOUBLE_EQ(NewChatStageLayout::make(900, 800, 50).stageHeight, 800 - 76 - 58);
    EXPECT_DOUBLE_EQ(NewChatStageLayout::make(900, 100, 120).stageHeight, 180);

    NewChatStageLayout stage = NewChatStageLayout::make(1000, 600 + 164 + 58, 148);
    EXPECT_DOUBLE_EQ(stage.heroTopPadding(), 205);
    stage = NewChatStageLayout::make(1000, 0, 148);
    EXPECT_TRUE(stage.isCompact);
    EXPECT_NEAR(stage.heroTopPadding(), 25.2, 1e-9);
    stage = NewChatStageLayout::make(1400, 720 + 164 + 58, 148);
    EXPECT_NEAR(stage.heroTopPadding(), 252.8, 1e-9);
}

TEST(NewChatWarp, StoredIntensityReadsClassicUnlessKnown)
{
    EXPECT_EQ(NewChatWarp::storedIntensity(), NewChatWarpIntensity::Classic);
    UserDefaults::setValue(Preferences::warpIntensity.key, u"warp9"_s);
    EXPECT_EQ(NewChatWarp::storedIntensity(), NewChatWarpIntensity::Classic);
    UserDefaults::setValue(Preferences::warpIntensity.key, u"supernova"_s);
    EXPECT_EQ(NewChatWarp::storedIntensity(), NewChatWarpIntensity::Supernova);
    EXPECT_DOUBLE_EQ(NewChatWarp::jumpRate(NewChatWarpIntensity::Supernova), 12.5);
}

TEST(NewChatWarpDrive, RampsWithoutJumps)
{
    NewChatWarpDrive drive;
    drive.retarget(drive.jumpRate, 2);
    EXPECT_DOUBLE_EQ(drive.rate(2.275), 3.75);
    EXPECT_DOUBLE_EQ(drive.jump(2.275), 0.5);
    EXPECT_DOUBLE_EQ(drive.rate(2.55), 6.5);
    EXPECT_DOUBLE_EQ(drive.jump(2.55), 1);
    EXPECT_DOUBLE_EQ(drive.phase(2.55), 4.0625);
    EXPECT_DOUBLE_EQ(drive.phase(3.55), 4.0625 + 6.5);

    // A new target mid-ramp starts from the rate reached, the phase continuous.
    const double phaseBefore = drive.phase(2.3);
    const double rateBefore = drive.rate(2.3);
    drive.retarget(12.5, 2.3);
    EXPECT_DOUBLE_EQ(drive.phase(2.3), phaseBefore);
    EXPECT_DOUBLE_EQ(drive.rate(2.3), rateBefore);
    EXPECT_DOUBLE_EQ(drive.rate(2.85), 12.5);
}

TEST(SeismicCharge, RisesHoldsAndFalls)
{
    EXPECT_DOUBLE_EQ(seismicCharge(0.05).genie, 0);
    EXPECT_DOUBLE_EQ(seismicCharge(0.8).genie, 1);
    EXPECT_DOUBLE_EQ(seismicCharge(0.5).charge, 0.5);
    EXPECT_DOUBLE_EQ(seismicCharge(0.86).charge, 1);
    EXPECT_NEAR(seismicCharge(0.95).charge, 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(seismicCharge(1.02).charge, 0);
}
