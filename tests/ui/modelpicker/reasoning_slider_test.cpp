#include "ui/modelpicker/reasoning_energy_phase.h"
#include "ui/modelpicker/reasoning_slider_layout.h"
#include "virtual_clock.h"

#include <gtest/gtest.h>

using namespace ReasoningSliderLayout;
using namespace std::chrono_literals;

namespace {

TEST(ReasoningSliderLayout, FiveStopsOnA360PointSlider)
{
    const Layout laid = layout(5, 2, 360);
    EXPECT_EQ(laid.travel, 300);
    EXPECT_EQ(laid.thumbMinX, 155);
    EXPECT_EQ(laid.thumbMinX + 55, 210) << "the energy fill's width";
    EXPECT_EQ(laid.energyLevel, 0.5);
    EXPECT_EQ(stopCentre(laid, 3), 255);
    EXPECT_EQ(stopCentre(laid, 4), 330);
}

TEST(ReasoningSliderLayout, FewLabelsAndOutOfRangeSelections)
{
    struct Case {
        int labels;
        int selected;
        double width;
        Layout expected;
    };
    for (const Case &c : {
             Case{ 1, 0, 360, { 1, 0, 300, 155, 0 } }, // one label: the thumb in the middle, no energy
             Case{ 0, 0, 360, { 1, 0, 300, 155, 0 } }, Case{ 2, 0, 360, { 2, 0, 300, 5, 0 } },
             Case{ 2, 1, 360, { 2, 1, 300, 305, 1 } }, Case{ 3, 9, 160, { 3, 2, 100, 105, 1 } }, // drawn clamped
             Case{ 3, -4, 160, { 3, 0, 100, 5, 0 } }, Case{ 3, 1, 50, { 3, 1, 0, 5, 0.5 } }, // no room to travel
         })
        EXPECT_EQ(layout(c.labels, c.selected, c.width), c.expected) << c.labels << " labels, " << c.selected;
}

TEST(ReasoningSliderLayout, PressesPickTheNearestStop)
{
    struct Case {
        double x;
        double width;
        int labels;
        int stop;
    };
    for (const Case &c : {
             Case{ 10, 360, 5, 0 }, // left of the first stop's centre
             Case{ 350, 360, 5, 4 }, // right of the last one's
             Case{ 67, 360, 5, 0 }, // just before the midpoint between stops 0 and 1 (67.5)
             Case{ 67.5, 360, 5, 1 }, // the midpoint rounds away from zero
             Case{ 180, 360, 5, 2 }, Case{ 200, 360, 1, 0 }, Case{ 200, 360, 0, 0 },
             Case{ 55, 60, 3, 0 }, // no travel: every press is stop 0
         })
        EXPECT_EQ(stopAt(c.x, c.width, c.labels), c.stop) << c.x << " on " << c.width;
}

TEST(ReasoningSliderLayout, AccessibilityStepsStayWithinTheLabels)
{
    EXPECT_EQ(incremented(1, 3), 2);
    EXPECT_EQ(incremented(2, 3), 2);
    EXPECT_EQ(decremented(0, 3), 0);
    EXPECT_EQ(decremented(1, 3), 0);
    EXPECT_EQ(incremented(0, 1), 0);
    EXPECT_EQ(decremented(0, 1), 0);
    EXPECT_EQ(incremented(7, 3), 2) << "from an out-of-range selection";
    EXPECT_EQ(decremented(7, 3), 2);
}

class EnergyPhase : public testing::Test
{
protected:
    EnergyPhase() { phase.setClock(clock); }

    VirtualClock clock;
    ReasoningEnergyPhase phase;
};

TEST_F(EnergyPhase, RateFollowsTheClampedLevelFromTheAppearance)
{
    phase.setLevel(-0.5);
    clock.advance(1s);
    EXPECT_EQ(phase.rate(), 0) << "still until it appears";
    phase.appear();
    EXPECT_EQ(phase.clampedLevel(), 0);
    EXPECT_DOUBLE_EQ(phase.rate(), 0.9);
    phase.setLevel(2);
    EXPECT_EQ(phase.clampedLevel(), 1);
    EXPECT_DOUBLE_EQ(phase.rate(), 6.5);
}

TEST_F(EnergyPhase, ALevelChangeKeepsThePhaseAndChangesOnlyItsSpeed)
{
    phase.setLevel(0.2);
    phase.appear();
    clock.advance(2s);
    const double before = phase.phase();
    EXPECT_NEAR(before, 2 * (0.9 + 5.6 * 0.2), 1e-9);
    phase.setLevel(0.8);
    EXPECT_NEAR(phase.phase(), before, 1e-9);
    clock.advance(1s);
    EXPECT_NEAR(phase.phase() - before, 5.38, 1e-9);
}

TEST_F(EnergyPhase, FramesRunOnlyWhileShownAndMoving)
{
    EXPECT_EQ(clock.pendingTimerCount(), 0);
    phase.appear();
    EXPECT_EQ(clock.pendingTimerCount(), 1);
    EXPECT_EQ(clock.nextDueIn(), 16ms);

    phase.setReduceMotion(true);
    EXPECT_EQ(clock.pendingTimerCount(), 0);
    clock.advance(3s);
    EXPECT_EQ(phase.phase(), 0);

    phase.setReduceMotion(false);
    phase.setRunning(false);
    EXPECT_EQ(clock.pendingTimerCount(), 0);
    EXPECT_GT(phase.phase(), 0) << "the phase is worked out from the clock, frames or none";
}

} // namespace
