#include "ui/effects/effect_geometry.h"

#include <gtest/gtest.h>

using namespace EffectGeometry;

TEST(GenieFold, RestAndFullyFolded)
{
    EXPECT_EQ(genieFold(0), GenieFold{});
    const GenieFold folded = genieFold(1);
    EXPECT_DOUBLE_EQ(folded.rotationDegrees, -58);
    EXPECT_NEAR(folded.scaleX, 0.06, 1e-12);
    EXPECT_NEAR(folded.scaleY, 0.04, 1e-12);
    EXPECT_DOUBLE_EQ(folded.blurRadius, 6);
    EXPECT_DOUBLE_EQ(folded.opacity, 0);
    // Out of range behaves like the nearest end.
    EXPECT_EQ(genieFold(-0.5), genieFold(0));
    EXPECT_EQ(genieFold(3), genieFold(1));
    // Narrowing runs ahead of the vertical fold.
    const GenieFold early = genieFold(0.2);
    EXPECT_LT(early.scaleX, 1 - (1 - early.scaleY));
}

TEST(WaveReveal, TallViewRevealsWithASoftRing)
{
    const WaveReveal hidden = waveReveal(0, 800, 600);
    EXPECT_DOUBLE_EQ(hidden.opaqueUntil, 0);
    EXPECT_DOUBLE_EQ(hidden.clearFrom, 0.0001);
    EXPECT_DOUBLE_EQ(hidden.centerY, 25);

    // At rest on a 600-point view the band is 240 and the corners, 72 inside R, keep 30 %.
    const WaveReveal shown = waveReveal(1, 800, 600);
    EXPECT_NEAR(shown.radius, std::sqrt(400.0 * 400.0 + 575.0 * 575.0) + 72, 1e-9);
    EXPECT_NEAR(shown.opaqueUntil * shown.radius, shown.radius - 240, 1e-9);
    EXPECT_DOUBLE_EQ(shown.clearFrom, 1);
}

TEST(WaveReveal, ShortViewsStartFromTheBottom)
{
    EXPECT_DOUBLE_EQ(waveReveal(1, 300, 20).centerY, 20);
    const WaveReveal flat = waveReveal(1, 300, 0.5);
    EXPECT_DOUBLE_EQ(flat.centerY, 1);
    EXPECT_NEAR((flat.clearFrom - flat.opaqueUntil) * flat.radius, 0.4, 1e-9);
}

TEST(HaloFrame, StillUnderReducedMotionElseSweepsAndBreathes)
{
    EXPECT_EQ(haloFrame(12345.6, 4.6, true), (HaloFrame{ 0.5, 0 }));
    const HaloFrame frame = haloFrame(9.2 + 1.15, 4.6, false);
    EXPECT_NEAR(frame.phase, 0.25, 1e-9);
    EXPECT_NEAR(frame.pulse, (std::sin(2.8 * 10.35) + 1) * 0.5, 1e-12);
}

TEST(PressLook, FollowsPressEnabledAndReducedMotion)
{
    EXPECT_EQ(pressLook(true, false, false, 0.97, 0.72), PressLook{});
    EXPECT_EQ(pressLook(false, true, false, 0.97, 0.72), PressLook{});
    EXPECT_EQ(pressLook(true, true, false, 0.97, 0.72), (PressLook{ 0.97, 0.72 }));
    EXPECT_EQ(pressLook(true, true, true, 0.97, 0.9), (PressLook{ 1, 0.82 }));
    EXPECT_EQ(pressLook(true, true, true, 0.97, 0.6), (PressLook{ 1, 0.6 }));
}
