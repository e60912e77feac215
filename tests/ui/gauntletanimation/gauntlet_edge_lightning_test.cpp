#include "qt_test_printers.h"
#include "ui/gauntletanimation/gauntlet_edge_lightning.h"
#include "virtual_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace GauntletEdgeLightning;

namespace {

QList<double> xs(const QList<QPointF> &points)
{
    QList<double> out;
    for (const QPointF &p : points)
        out.append(p.x());
    return out;
}

QList<double> ys(const QList<QPointF> &points)
{
    QList<double> out;
    for (const QPointF &p : points)
        out.append(p.y());
    return out;
}

struct BoltCase {
    const char *name;
    double width;
    double height;
    double travel;
    QList<double> topX;
    QList<double> rightY;
};

class EdgeBolts : public testing::TestWithParam<BoltCase>
{
};

TEST_P(EdgeBolts, SlideAlongTheirEdgesAndStayInside)
{
    const BoltCase &c = GetParam();
    const QList<QPointF> top = topBolt(c.width, c.travel);
    const QList<QPointF> right = rightBolt(c.width, c.height, c.travel);
    EXPECT_EQ(xs(top), c.topX);
    EXPECT_EQ(ys(top), (QList<double>{ 8, 5, 17, 9, 21, 4, 13, 7, 19, 10 }));
    EXPECT_EQ(ys(right), c.rightY);
    QList<double> inFromRight;
    for (double x : xs(right))
        inFromRight.append(c.width - x);
    EXPECT_EQ(inFromRight, (QList<double>{ 8, 5, 17, 8, 21, 4, 14, 7, 19, 10 }));
}

// A window 1,000 points wide (and 700 high): at travel 0 the bolts start at x 20 and y 24; at 1 the
// top one starts at 764 with its last point clamped to 982, the right one at 464 with its last
// clamped to 678. A window narrower than 256 keeps the top bolt at x0 = 20, clamped at W − 18.
INSTANTIATE_TEST_SUITE_P(Window, EdgeBolts,
    testing::Values(BoltCase{ "Wide1000AtStart", 1000, 700, 0, { 20, 45, 70, 95, 120, 145, 170, 195, 220, 245 },
                        { 24, 49, 74, 99, 124, 149, 174, 199, 224, 249 } },
        BoltCase{ "Wide1000Halfway", 1000, 700, 0.5, { 382, 407, 432, 457, 482, 507, 532, 557, 582, 607 },
            { 232, 257, 282, 307, 332, 357, 382, 407, 432, 457 } },
        BoltCase{ "Wide1000AtEnd", 1000, 700, 1, { 764, 789, 814, 839, 864, 889, 914, 939, 964, 982 },
            { 464, 489, 514, 539, 564, 589, 614, 639, 664, 678 } },
        BoltCase{ "Narrow200", 200, 240, 1, { 20, 45, 70, 95, 120, 145, 170, 182, 182, 182 },
            { 24, 49, 74, 99, 124, 149, 174, 199, 218, 218 } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EdgeLightning, StrikeRisesToFullStrengthHalfwayAndTheRimFollowsTheContrast)
{
    EXPECT_EQ(strikeAt(0ms), (Strike{ 0, 0 }));
    EXPECT_NEAR(strikeAt(310ms).travel, 0.5, 1e-12);
    EXPECT_NEAR(strikeAt(310ms).intensity, 1, 1e-12);
    EXPECT_NEAR(strikeAt(620ms).intensity, 0, 1e-12);
    EXPECT_EQ(strikeAt(2000ms).travel, 1);
    EXPECT_EQ(pauseFor(0), 7000ms);
    EXPECT_EQ(pauseFor(1), 13000ms);
    EXPECT_EQ(pauseFor(0.5), 10000ms);
    EXPECT_EQ(rim(false), (Rim{ 1.0, 0.46 }));
    EXPECT_EQ(rim(true), (Rim{ 1.6, 0.82 }));
}

// Over a minute of virtual time the loop strikes again and again, 7 to 13 s after the last strike
// ended, each strike lasting 0.62 s; leaving the screen ends it.
TEST(GauntletStrikeLoop, StrikesAfterRandomPausesUntilItLeavesTheScreen)
{
    VirtualClock clock;
    GauntletStrikeLoop loop;
    loop.setClock(clock);
    loop.setSeed(76);
    loop.setRunning(true);
    ASSERT_FALSE(loop.isStriking());

    QList<std::chrono::milliseconds> starts;
    QList<std::chrono::milliseconds> ends;
    QObject::connect(&loop, &GauntletStrikeLoop::strikingChanged,
        [&] { (loop.isStriking() ? starts : ends).append(clock.monotonicNow()); });
    const auto begun = clock.monotonicNow();
    for (int i = 0; i < 60000 / 10; ++i) {
        clock.advance(10ms);
        if (loop.isStriking()) {
            loop.tick();
            EXPECT_GE(loop.intensity(), 0);
            EXPECT_LE(loop.travel(), 1);
        }
    }
    ASSERT_GE(starts.size(), 4);
    QList<std::chrono::milliseconds> pauses{ starts.first() - begun };
    for (int i = 1; i < starts.size(); ++i)
        pauses.append(starts[i] - ends[i - 1]);
    for (int i = 0; i < ends.size(); ++i)
        EXPECT_EQ(ends[i] - starts[i], 620ms) << i;
    for (const auto pause : pauses) {
        EXPECT_GE(pause, 7000ms);
        EXPECT_LE(pause, 13000ms);
    }
    EXPECT_NE(pauses[0], pauses[1]) << "the pauses are drawn anew";

    loop.setRunning(false);
    EXPECT_EQ(clock.pendingTimerCount(), 0);
}

TEST(GauntletStrikeLoop, ReducedMotionAtTheStartMeansNoStrikes)
{
    VirtualClock clock;
    GauntletStrikeLoop loop;
    loop.setClock(clock);
    loop.setReduceMotion(true);
    loop.setRunning(true);
    QSignalSpy striking(&loop, &GauntletStrikeLoop::strikingChanged);
    clock.advance(60s);
    EXPECT_EQ(striking.count(), 0);
    EXPECT_EQ(clock.pendingTimerCount(), 0);

    // Turned on while the loop runs, it does not stop it.
    GauntletStrikeLoop moving;
    moving.setClock(clock);
    moving.setRunning(true);
    moving.setReduceMotion(true);
    QSignalSpy strikes(&moving, &GauntletStrikeLoop::strikingChanged);
    clock.advance(14s);
    EXPECT_GE(strikes.count(), 1);
}

} // namespace
