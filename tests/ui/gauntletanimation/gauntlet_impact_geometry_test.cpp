#include "ui/gauntletanimation/gauntlet_impact_geometry.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace GauntletImpact;

namespace {

struct RingCase {
    const char *name;
    int index;
    double progress;
    double localProgress;
    double fadeIn;
    double diameter; // of a ring whose largest diameter is 1000
    double lineWidth;
    double opacity;
};

class ImpactRings : public testing::TestWithParam<RingCase>
{
};

TEST_P(ImpactRings, GrowThinAndFadeOnTheirOwnStretchOfTheStrike)
{
    const RingCase &c = GetParam();
    const Ring r = ring(c.index, c.progress, 1000);
    EXPECT_NEAR(r.localProgress, c.localProgress, 1e-9);
    EXPECT_NEAR(r.fadeIn, c.fadeIn, 1e-9);
    EXPECT_NEAR(r.diameter, c.diameter, 1e-6);
    EXPECT_NEAR(r.lineWidth, c.lineWidth, 1e-9);
    EXPECT_NEAR(r.opacity, c.opacity, 1e-6);
}

// At 0 nothing shows; ring 1 waits until 0.1 and ring 2 until 0.2; at 0.5 ring 0 is halfway and
// ring 2 at 0.375; the fade-in is full from a local progress of 1 / 14.16; at 1 every ring is at its
// largest and gone.
INSTANTIATE_TEST_SUITE_P(Strike, ImpactRings,
    testing::Values(RingCase{ "Ring0AtStart", 0, 0, 0, 0, 260, 22, 0 },
        RingCase{ "Ring1BeforeItsStart", 1, 0.1, 0, 0, 260, 22, 0 },
        RingCase{ "Ring2BeforeItsStart", 2, 0.15, -0.0625, 0, 260, 22, 0 },
        RingCase{ "Ring0Halfway", 0, 0.5, 0.5, 1, 630, 15, 0.870550563296 },
        RingCase{ "Ring2AtHalfTheStrike", 2, 0.5, 0.375, 1, 537.5, 16.75, 0.910282101513 },
        RingCase{ "Ring0FadeInFullAt1Over14_16", 0, 1 / 14.16, 1 / 14.16, 1, 312.25988700565, 21.011299435028,
            0.985458925133 },
        RingCase{ "Ring0EarlyFadeIn", 0, 0.05, 0.05, 0.708, 297, 21.3, 0.700773997434 },
        RingCase{ "Ring0AtEnd", 0, 1, 1, 1, 1000, 8, 0 }, RingCase{ "Ring2AtEnd", 2, 1, 1, 1, 1000, 8, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ImpactRings, LargestDiametersAndBlurFollowTheIndex)
{
    EXPECT_DOUBLE_EQ(ringMaximumDiameter(0, 500), 610);
    EXPECT_DOUBLE_EQ(ringMaximumDiameter(1, 500), 720);
    EXPECT_DOUBLE_EQ(ringMaximumDiameter(2, 500), 830);
    EXPECT_DOUBLE_EQ(ring(0, 0.5, 1).blurRadius, 0.35);
    EXPECT_DOUBLE_EQ(ring(2, 0.5, 1).blurRadius, 1.35);
    EXPECT_DOUBLE_EQ(ring(0, 0, 1).diameter, 2) << "never below 2 points";
}

struct SparkCase {
    const char *name;
    int index;
    double progress;
    SparkColour colour;
    double size;
    double opacity;
    double x; // from a centre at (500, 300), in a space whose diagonal is 1000
    double y;
};

class ImpactSparks : public testing::TestWithParam<SparkCase>
{
};

TEST_P(ImpactSparks, FlyStraightOutAlongTheGoldenAngle)
{
    const SparkCase &c = GetParam();
    const Spark s = spark(c.index, c.progress, QPointF(500, 300), 1000);
    EXPECT_EQ(s.colour, c.colour);
    EXPECT_DOUBLE_EQ(s.size, c.size);
    EXPECT_NEAR(s.opacity, c.opacity, 1e-9);
    EXPECT_NEAR(s.position.x(), c.x, 1e-6);
    EXPECT_NEAR(s.position.y(), c.y, 1e-6);
}

// Spark 0 (cyan, 2 points) flies to the right and ends 0.32 D away; spark 3 is white; spark 7 is the
// largest (9 points); they fade in over the first twelfth and out towards the end.
INSTANTIATE_TEST_SUITE_P(Strike, ImpactSparks,
    testing::Values(SparkCase{ "Spark0AtStart", 0, 0, SparkColour::Cyan, 2, 0, 500, 300 },
        SparkCase{ "Spark0AtEnd", 0, 1, SparkColour::Cyan, 2, 0, 820, 300 },
        SparkCase{ "Spark0Halfway", 0, 0.5, SparkColour::Cyan, 2, 0.716977624008, 660, 300 },
        SparkCase{ "Spark1FadingIn", 1, 0.04, SparkColour::Violet, 3, 0.48 * std::pow(0.96, 0.48),
            500 + (37 / 120.0 + 0.32) * 40 * std::cos(2.399963), 300 + (37 / 120.0 + 0.32) * 40 * std::sin(2.399963) },
        SparkCase{ "Spark3IsWhite", 3, 0.25, SparkColour::White, 5, std::pow(0.75, 0.48),
            500 + (11 / 120.0 + 0.32) * 250 * std::cos(3 * 2.399963),
            300 + (11 / 120.0 + 0.32) * 250 * std::sin(3 * 2.399963) },
        SparkCase{ "Spark7IsTheLargest", 7, 0.5, SparkColour::White, 9, std::pow(0.5, 0.48),
            500 + (59 / 120.0 + 0.32) * 500 * std::cos(7 * 2.399963),
            300 + (59 / 120.0 + 0.32) * 500 * std::sin(7 * 2.399963) },
        SparkCase{ "Spark51", 51, 1, SparkColour::White, 5, 0,
            500 + (87 / 120.0 + 0.32) * 1000 * std::cos(51 * 2.399963),
            300 + (87 / 120.0 + 0.32) * 1000 * std::sin(51 * 2.399963) }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ImpactSparks, EveryRingAndSparkIsGoneAtTheEndAndNoneShowsAtTheStart)
{
    for (int i = 0; i < sparkCount; ++i) {
        EXPECT_EQ(spark(i, 0, {}, 1000).opacity, 0) << i;
        EXPECT_EQ(spark(i, 1, {}, 1000).opacity, 0) << i;
        EXPECT_GE(spark(i, 0, {}, 1000).size, 2) << i;
        EXPECT_LE(spark(i, 0, {}, 1000).size, 9) << i;
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ring(i, 0, 1000).fadeIn, 0) << i;
        EXPECT_EQ(ring(i, 1, 1000).opacity, 0) << i;
    }
    EXPECT_EQ(spark(5, 1.5, {}, 1000).opacity, 0) << "past the end reads as the end";
}

TEST(ImpactBeamsAndFlash, GrowWithTheirIntensity)
{
    EXPECT_EQ(beams(0), (Beams{ 150, 34, 20, 3 }));
    EXPECT_EQ(beams(1), (Beams{ 470, 64, 112, 12 }));
    EXPECT_DOUBLE_EQ(flashScale(0), 0.46);
    EXPECT_DOUBLE_EQ(flashScale(1), 1);
    EXPECT_DOUBLE_EQ(flashDiameter(500), 520);
}

TEST(ActivationLayers, BlackoutAndEnergyFieldFollowTheirProgress)
{
    const QSizeF window(600, 800); // diagonal 1000
    const Blackout none = blackout(0, window, false);
    EXPECT_EQ(none.veilOpacity, 0);
    EXPECT_EQ(none.bloomOpacity, 0);
    EXPECT_EQ(none.ringOpacity, 0);
    EXPECT_EQ(blackout(0.12, window, false).veilOpacity, 0) << "the veil waits until 0.12";
    EXPECT_DOUBLE_EQ(blackout(1, window, false).veilOpacity, 0.96);
    EXPECT_EQ(blackout(1.7, window, false), blackout(1, window, false));
    EXPECT_EQ(blackout(-1, window, false), blackout(0, window, false));
    const Blackout still = blackout(0.5, window, true);
    EXPECT_EQ(still.bloomScale, 1);
    EXPECT_EQ(still.ringScale, 1);
    EXPECT_EQ(still.bloomBlur, 0);
    EXPECT_DOUBLE_EQ(still.bloomOpacity, 0.5);
    EXPECT_DOUBLE_EQ(still.ringOpacity, 0.21);
    EXPECT_DOUBLE_EQ(still.bloomDiameter, 1780);
    EXPECT_DOUBLE_EQ(still.ringDiameter, 480);

    const QSizeF frame(400, 600);
    const EnergyField empty = energyField(0, frame, false);
    EXPECT_EQ(empty.coreOpacity, 0);
    EXPECT_EQ(empty.ringOpacity, 0);
    EXPECT_EQ(empty.coreBlur, 2);
    const EnergyField full = energyField(1, frame, false);
    EXPECT_EQ(full.coreBlur, 10);
    EXPECT_EQ(full.ringRotation, 150);
    EXPECT_EQ(full.reactor, QPointF(200, 219));
    EXPECT_EQ(full.leftFlare, QPointF(156, 417));
    EXPECT_EQ(full.rightFlare, QPointF(244, 417));
    const EnergyField steady = energyField(0.5, frame, true);
    EXPECT_EQ(steady.coreScale, 1);
    EXPECT_EQ(steady.ringRotation, 0);
    EXPECT_DOUBLE_EQ(steady.ringOpacity, 0.24);
}

} // namespace
