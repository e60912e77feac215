#include "platform/preferences.h"
#include "platform/user_defaults.h"
#include "ui/newchat/bloom_clock.h"
#include "ui/newchat/new_chat_space_field.h"
#include "virtual_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

TEST(BloomClock, WarpRampsOnTheStageClockInVirtualTime)
{
    VirtualClock clock;
    BloomClock bloom(clock);
    EXPECT_EQ(bloom.stageTime(), 0);
    ASSERT_EQ(clock.nextDueIn(), 33ms) << "30 frames a second while idle";

    // Classic, idle until stage time 2, then resolving.
    clock.advance(2000ms);
    bloom.setResolving(true);
    EXPECT_EQ(clock.nextDueIn(), 16ms) << "60 frames a second while resolving";
    struct Step {
        std::chrono::milliseconds at; // after the start of the resolve
        double rate;
        double jump;
    };
    std::chrono::milliseconds since = 0ms;
    for (const Step &step : { Step{ 275ms, 3.75, 0.5 }, Step{ 550ms, 6.5, 1 }, Step{ 1550ms, 6.5, 1 } }) {
        clock.advance(step.at - since);
        since = step.at;
        EXPECT_NEAR(bloom.warpRate(), step.rate, 1e-9) << step.at.count();
        EXPECT_NEAR(bloom.warpJump(), step.jump, 1e-9) << step.at.count();
    }
    // At 2.55 the phase is 2 + 0.55 + 5.5 * 0.55² / 1.1 = 4.0625; a second later 6.5 more.
    EXPECT_NEAR(bloom.warpPhase(), 4.0625 + 6.5, 1e-9);
    EXPECT_DOUBLE_EQ(bloom.stageTime(), 3.55);

    // The seismic charge runs from the start of the resolve.
    EXPECT_EQ(bloom.genie(), 1);
    EXPECT_EQ(bloom.charge(), 0);

    // Ending the resolve ramps back to 1 and ends the charge at once.
    bloom.setResolving(false);
    EXPECT_EQ(bloom.genie(), 0);
    EXPECT_EQ(clock.nextDueIn(), 33ms);
    clock.advance(550ms);
    EXPECT_NEAR(bloom.warpRate(), 1, 1e-9);
}

TEST(BloomClock, IntensityChangeRetargetsOnlyWhileResolving)
{
    VirtualClock clock;
    BloomClock bloom(clock);
    clock.advance(1000ms);
    UserDefaults::setValue(Preferences::warpIntensity.key, u"supernova"_s);
    EXPECT_EQ(bloom.intensity(), NewChatWarpIntensity::Supernova);
    EXPECT_NEAR(bloom.warpRate(), 1, 1e-9) << "idle: only the jump rate changes";

    bloom.setResolving(true);
    UserDefaults::setValue(Preferences::warpIntensity.key, u"classic"_s);
    clock.advance(300ms);
    const double reached = bloom.warpRate();
    UserDefaults::setValue(Preferences::warpIntensity.key, u"supernova"_s);
    EXPECT_NEAR(bloom.warpRate(), reached, 1e-9) << "the flow never jumps";
    clock.advance(550ms);
    EXPECT_NEAR(bloom.warpRate(), 12.5, 1e-9);
    EXPECT_NEAR(bloom.warpJump(), 1, 1e-9);
}

TEST(BloomClock, PausesStopTheStageClockAndTheFrames)
{
    VirtualClock clock;
    BloomClock bloom(clock);
    clock.advance(10'000ms);
    bloom.setInBackground(true);
    EXPECT_FALSE(bloom.framesRunning());
    EXPECT_EQ(clock.pendingTimerCount(), 0);
    clock.advance(30'000ms);
    bloom.setInBackground(false);
    EXPECT_DOUBLE_EQ(bloom.stageTime(), 10) << "resumes where it stopped";
    clock.advance(1000ms);
    EXPECT_DOUBLE_EQ(bloom.stageTime(), 11);

    // Reduced motion: a fixed stage time, no charge, no frames.
    bloom.setReduceMotion(true);
    bloom.setResolving(true);
    EXPECT_EQ(bloom.stageTime(), 7.5);
    EXPECT_EQ(bloom.genie(), 0);
    EXPECT_EQ(bloom.charge(), 0);
    EXPECT_EQ(clock.pendingTimerCount(), 0);

    // Not drawn (plain effects, hidden): no frames, but the clock is not paused.
    bloom.setReduceMotion(false);
    bloom.setDrawn(false);
    EXPECT_FALSE(bloom.framesRunning());
    const double before = bloom.stageTimeAt(clock.now());
    clock.advance(2000ms);
    EXPECT_DOUBLE_EQ(bloom.stageTimeAt(clock.now()), before + 2);
}

TEST(BloomClock, EpochAndSpaceFieldHold)
{
    VirtualClock clock;
    const int holdersBefore = NewChatSpaceField::instance().holders();
    {
        BloomClock bloom(clock);
        EXPECT_EQ(NewChatSpaceField::instance().holders(), holdersBefore + 1);
        // A stage that continues another runs from that one's epoch.
        bloom.setEpoch(clock.now().addSecs(-4));
        EXPECT_DOUBLE_EQ(bloom.stageTime(), 4);
    }
    EXPECT_EQ(NewChatSpaceField::instance().holders(), holdersBefore);
}
