#include "ui/gauntlet/gauntlet_chrome_geometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>

using namespace GauntletChromeGeometry;

namespace {

// A moment on the absolute clock where a recurring sweep begins.
constexpr double kSweepStart = 5.6 * 140000;

struct MotionCase {
    const char *name;
    double seconds;
    std::optional<double> hoverStart;
    bool reduceMotion;
    double flareProgress;
    double hoverProgress;
};

class RelicMotions : public testing::TestWithParam<MotionCase>
{
};

TEST_P(RelicMotions, RunsTheSweepsOnTheAbsoluteClock)
{
    const MotionCase &c = GetParam();
    const RelicMotion motion = relicMotion(c.seconds, c.hoverStart, c.reduceMotion);
    EXPECT_NEAR(motion.flareProgress, c.flareProgress, 1e-6);
    EXPECT_NEAR(motion.hoverProgress, c.hoverProgress, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(GauntletRelic, RelicMotions,
    testing::Values(
        // Halfway through the 1.05 s sweep, and resting at 1 for the rest of the 5.6 s.
        MotionCase{ "HalfwayThroughTheRecurringSweep", kSweepStart + 0.525, std::nullopt, false, 0.5, 1 },
        MotionCase{ "RestingAfterTheSweep", kSweepStart + 3, std::nullopt, false, 1, 1 },
        // The one-shot sweep lasts 0.84 s from its start, then stays over until a new start.
        MotionCase{ "HalfwayThroughTheOneShot", kSweepStart + 3, kSweepStart + 3 - 0.42, false, 1, 0.5 },
        MotionCase{ "OneShotOver", kSweepStart + 3, kSweepStart + 1, false, 1, 1 },
        // Under reduced motion neither sweep shows.
        MotionCase{ "ReducedMotion", kSweepStart + 0.525, kSweepStart + 0.1, true, 1, 1 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(GauntletRelic, ReducedMotion_IsStillAtTheMidpoints)
{
    const RelicMotion motion = relicMotion(kSweepStart + 1.7, kSweepStart + 1.5, true);
    EXPECT_EQ(motion, (RelicMotion{ 0, 0.5, 1, 1 }));
}

struct LayersCase {
    const char *name;
    bool emphasized;
    bool reduceMotion;
    double scale;
    RelicLayers expected;
};

class RelicLayerPlacement : public testing::TestWithParam<LayersCase>
{
};

TEST_P(RelicLayerPlacement, PlacesTheLayersAtRest)
{
    const LayersCase &c = GetParam();
    // At rest: no sway, pulse at its midpoint (what reduced motion shows).
    const RelicLayers layers = relicLayers(RelicMotion{}, c.emphasized, c.reduceMotion, c.scale);
    const RelicLayers &e = c.expected;
    EXPECT_NEAR(layers.relicCenterY, e.relicCenterY, 1e-9);
    EXPECT_NEAR(layers.elevation, e.elevation, 1e-9);
    EXPECT_NEAR(layers.relicScale, e.relicScale, 1e-9);
    EXPECT_NEAR(layers.glowScale, e.glowScale, 1e-9);
    EXPECT_NEAR(layers.shadowScale, e.shadowScale, 1e-9);
    EXPECT_NEAR(layers.shadowOpacity, e.shadowOpacity, 1e-9);
    EXPECT_NEAR(layers.beamOpacity, e.beamOpacity, 1e-9);
    EXPECT_NEAR(layers.glintScale, e.glintScale, 1e-9);
    EXPECT_NEAR(layers.glintOpacity, e.glintOpacity, 1e-9);
    EXPECT_NEAR(layers.glintLength, e.glintLength, 1e-9);
    EXPECT_NEAR(layers.glintCenterY, e.glintCenterY, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(GauntletRelic, RelicLayerPlacement,
    testing::Values(
        // centre y, elevation, relic scale, glow, shadow scale and opacity, beam, glint scale,
        // opacity, length and centre y.
        LayersCase{ "Rest", false, true, 1, { 3, 0, 1, 0.995, 1, 0.9, 0.53, 0.99, 0.44, 38, -27 } },
        // Emphasised: 4 higher, so the shadow is smaller and fainter; not enlarged under reduced
        // motion.
        LayersCase{ "EmphasizedStill", true, true, 1, { -1, 4, 1, 0.995, 0.84, 0.72, 0.85, 0.99, 0.68, 48, -31 } },
        LayersCase{ "EmphasizedMoving", true, false, 1, { -1, 4, 1.03, 0.995, 0.84, 0.72, 0.85, 0.99, 0.68, 48, -31 } },
        // The showcase's scale: every length scales, elevation 5.12 points.
        LayersCase{ "ShowcaseScale", true, false, 1.28,
            { -1.28, 5.12, 1.03, 0.995, 1 - 0.04 * 5.12, 0.9 - 0.045 * 5.12, 0.85, 0.99, 0.68, 61.44, -39.68 } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(GauntletRelic, Floating_HighShadowStopsShrinkingAtItsFloor)
{
    // Swayed fully up at a large scale: the shadow keeps at least 0.62 of its size and 0.42 opacity.
    const RelicLayers layers = relicLayers(RelicMotion{ -1, 1, 1, 1 }, true, false, 4);
    EXPECT_NEAR(layers.elevation, 4 * 4 + 2.6 * 4, 1e-9);
    EXPECT_DOUBLE_EQ(layers.shadowScale, 0.62);
    EXPECT_DOUBLE_EQ(layers.shadowOpacity, 0.42);
    EXPECT_NEAR(layers.relicCenterY, 12 - 10.4 - 16, 1e-9);
    EXPECT_NEAR(layers.beamOpacity, 0.78 + 0.14, 1e-9);
}

TEST(GauntletRelic, Size_IsSeventySixByEightyEightAtScaleOne)
{
    EXPECT_EQ(relicSize(1), QSizeF(76, 88));
    EXPECT_NEAR(relicSize(1.28).width(), 97.28, 1e-9);
    EXPECT_NEAR(relicSize(1.28).height(), 112.64, 1e-9);
}

struct FlareCase {
    const char *name;
    double progress;
    bool emphasized;
    double fade;
    QPointF center; // in units of the width and height
};

class LensFlares : public testing::TestWithParam<FlareCase>
{
};

TEST_P(LensFlares, FadesAndMovesUpToTheRight)
{
    const FlareCase &c = GetParam();
    const QSizeF size(76, 54);
    const LensFlareFrame frame = lensFlare(c.progress, c.emphasized, size);
    EXPECT_NEAR(frame.fade, c.fade, 1e-9);
    EXPECT_NEAR(frame.center.x(), c.center.x() * size.width(), 1e-9);
    EXPECT_NEAR(frame.center.y(), c.center.y() * size.height(), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(GauntletLensFlare, LensFlares,
    testing::Values(FlareCase{ "Start", 0, true, 0, { -0.2, 0.8 } },
        FlareCase{ "BeforeStart", -0.5, true, 0, { -0.2, 0.8 } },
        FlareCase{ "HalfwayEmphasized", 0.5, true, 1, { 0.5, 0.49 } },
        FlareCase{ "HalfwayPlain", 0.5, false, 0.58, { 0.5, 0.49 } }, FlareCase{ "End", 1, true, 0, { 1.2, 0.18 } },
        FlareCase{ "PastTheEnd", 1.7, false, 0, { 1.2, 0.18 } },
        FlareCase{ "Quarter", 0.25, true, std::pow(std::sin(M_PI / 4), 2.2), { 0.15, 0.645 } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(GauntletSelectedIndicator, ImageRect_IsOversizedAndLowered)
{
    const QRectF image = indicatorImageRect(20);
    EXPECT_NEAR(image.width(), 22.4, 1e-9);
    EXPECT_NEAR(image.height(), 33.6, 1e-9);
    EXPECT_NEAR(image.center().x(), 10, 1e-9);
    EXPECT_NEAR(image.center().y(), 10 + 7.2, 1e-9);
}

} // namespace
