#include "ui/modelpicker/detent_wheel_geometry.h"
#include "ui/modelpicker/detent_wheel_motion.h"
#include "virtual_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace DetentWheelGeometry;
using namespace std::chrono_literals;

namespace {

TEST(DetentWheelGeometry, DetentsRoundHalvesAwayFromZeroWithinTheItems)
{
    struct Case {
        double position;
        int count;
        int detent;
    };
    for (const Case &c : { Case{ 2.5, 5, 3 }, Case{ 1.49, 5, 1 }, Case{ -0.5, 5, 0 }, Case{ -0.49, 5, 0 },
             Case{ 7.2, 5, 4 }, Case{ 3.0, 0, 0 }, Case{ 0.5, 1, 0 } })
        EXPECT_EQ(detentIndex(c.position, c.count), c.detent) << c.position << " of " << c.count;
}

TEST(DetentWheelGeometry, LivePositionResistsPastEitherEndWithoutReachingTheLimit)
{
    EXPECT_EQ(livePosition(2.3, 5), 2.3);
    double previous = 4;
    for (const double pulled : { 4.5, 6.0, 10.0, 14.0 }) {
        const double live = livePosition(pulled, 5);
        EXPECT_GT(live, previous);
        EXPECT_LT(live, 4.45);
        previous = live;
    }
    EXPECT_GT(livePosition(-10, 5), -0.45);
    EXPECT_LT(livePosition(-10, 5), -0.44);
    EXPECT_GT(livePosition(10, 0), 0.44);
    EXPECT_LT(livePosition(10, 0), 0.45);
}

TEST(DetentWheelGeometry, CellsFadeAndStopTakingClicksTowardsTheRim)
{
    struct Case {
        double stepDegrees;
        double visibleUntil; // detents from the centre
        double clickableUntil;
    };
    // The model wheel (21° a detent) and the source strip (34°).
    for (const Case &c : { Case{ 21, 4.15, 3.45 }, Case{ 34, 2.56, 2.13 } }) {
        EXPECT_GT(placement(c.visibleUntil - 0.01, 31, c.stepDegrees, Axis::Vertical).opacity, 0) << c.stepDegrees;
        EXPECT_EQ(placement(-(c.visibleUntil + 0.01), 31, c.stepDegrees, Axis::Vertical).opacity, 0) << c.stepDegrees;
        EXPECT_TRUE(placement(c.clickableUntil - 0.01, 31, c.stepDegrees, Axis::Vertical).takesClicks) << c.stepDegrees;
        EXPECT_FALSE(placement(c.clickableUntil + 0.01, 31, c.stepDegrees, Axis::Vertical).takesClicks)
            << c.stepDegrees;
    }

    const Placement centre = placement(0, 31, 21, Axis::Vertical);
    EXPECT_EQ(centre, (Placement{ 1, 0, 0, 1, 0, true, 1 }));
    const Placement below = placement(1, 31, 21, Axis::Vertical);
    EXPECT_NEAR(below.scale, 0.86 + 0.14 * std::cos(qDegreesToRadians(21.0)), 1e-12);
    EXPECT_NEAR(below.blurRadius, 2 * (1 - std::cos(qDegreesToRadians(21.0))), 1e-12);
    EXPECT_NEAR(below.opacity, std::pow(std::cos(qDegreesToRadians(21.0)), 1.7), 1e-12);
    EXPECT_NEAR(below.offset, 31 / qDegreesToRadians(21.0) * std::sin(qDegreesToRadians(21.0)), 1e-9);
    EXPECT_EQ(below.angleDegrees, -21);
    EXPECT_EQ(placement(1, 100, 34, Axis::Horizontal).angleDegrees, 34);
    EXPECT_EQ(placement(0.1, 31, 21, Axis::Vertical).blurRadius, 0) << "no blur near the centre";
    EXPECT_LT(placement(-2, 31, 21, Axis::Vertical).z, placement(-1, 31, 21, Axis::Vertical).z);
}

// A cell is drawn whole or not at all: on the source strip (100 points a detent, 34°, cells 92 × 58,
// 316 wide) the neighbours show and the cell two detents out, which would reach past the strip's
// end, does not.
TEST(DetentWheelGeometry, ACellThatWouldReachPastTheWheelsEndIsNotDrawn)
{
    const QSizeF cell(92, 58);
    const auto fit = [&](double distance, double length) {
        return edgeFit(cellTransform(placement(distance, 100, 34, Axis::Horizontal), cell, Axis::Horizontal), cell,
            length, Axis::Horizontal);
    };
    EXPECT_EQ(fit(0, 316), 1);
    EXPECT_EQ(fit(1, 316), 1);
    EXPECT_EQ(fit(-1, 316), 1);
    EXPECT_EQ(fit(2, 316), 0);
    EXPECT_EQ(fit(-2, 316), 0);
    EXPECT_GT(fit(2, 400), 0) << "a longer strip has room for it";
    EXPECT_EQ(fit(2, 0), 1) << "no length, no edge";
}

// Seen edge-on, a cell above the centre of a vertical drum leans away at its top, and one to the
// right of a horizontal drum's centre leans away at its right.
TEST(DetentWheelGeometry, TiltedCellsRecedeAwayFromTheCentre)
{
    const QSizeF cell(220, 31);
    const QMatrix4x4 above = cellTransform(placement(-1, 31, 21, Axis::Vertical), cell, Axis::Vertical);
    const double topWidth = above.map(QPointF(220, 0)).x() - above.map(QPointF(0, 0)).x();
    const double bottomWidth = above.map(QPointF(220, 31)).x() - above.map(QPointF(0, 31)).x();
    EXPECT_LT(topWidth, bottomWidth);
    EXPECT_LT(above.map(QPointF(110, 15.5)).y(), 15.5 - 25) << "moved up by about a spacing";

    const QSizeF source(92, 58);
    const QMatrix4x4 right = cellTransform(placement(1, 100, 34, Axis::Horizontal), source, Axis::Horizontal);
    const double leftHeight = right.map(QPointF(0, 58)).y() - right.map(QPointF(0, 0)).y();
    const double rightHeight = right.map(QPointF(92, 58)).y() - right.map(QPointF(92, 0)).y();
    EXPECT_LT(rightHeight, leftHeight);

    const QMatrix4x4 centred = cellTransform(placement(0, 31, 21, Axis::Vertical), cell, Axis::Vertical);
    EXPECT_EQ(centred.map(QPointF(3, 4)), QPointF(3, 4));
}

TEST(DetentWheelGeometry, SpringsAndFlicks)
{
    // Response 0.36 s and damping 0.8: k = (2π/0.36)², c = 4π·0.8/0.36, both per 16 ms step.
    const SpringParameters settle = springParameters(0.36, 0.8);
    EXPECT_NEAR(settle.spring, std::pow(2 * M_PI / 0.36, 2) * 0.016, 1e-9);
    EXPECT_NEAR(settle.damping, 4 * M_PI * 0.8 / 0.36 * 0.016, 1e-9);
    EXPECT_EQ(predictedEndTranslation(40, 0), 40);
    EXPECT_NEAR(predictedEndTranslation(40, 1000), 40 + 499, 1e-6);
}

// A wheel of `count` items, started up as QML starts it, on a virtual clock.
struct WheelRig {
    void start(int count, int selected, bool vertical = true, double entranceSpin = 0)
    {
        motion.setClock(clock);
        motion.setCount(count);
        motion.setSelectedIndex(selected);
        motion.setVertical(vertical);
        motion.setSpacing(vertical ? 31 : 100);
        motion.setStepDegrees(vertical ? 21 : 34);
        motion.setEntranceSpin(entranceSpin);
        motion.classBegin();
        motion.componentComplete();
        motion.appear();
    }
    QList<int> settledIndexes() const
    {
        QList<int> indexes;
        for (const QList<QVariant> &call : settled)
            indexes.append(call.at(0).toInt());
        return indexes;
    }

    VirtualClock clock;
    DetentWheelMotion motion;
    QSignalSpy settled{ &motion, &DetentWheelMotion::settled };
    QSignalSpy ticks{ &motion, &DetentWheelMotion::detentCrossed };
    QSignalSpy activated{ &motion, &DetentWheelMotion::activated };
};

class Wheel : public testing::Test, public WheelRig
{
};

TEST_F(Wheel, EntranceSpinsIntoPlaceWithoutReportOrTick)
{
    motion.setClock(clock);
    motion.setCount(6);
    motion.setSelectedIndex(3);
    motion.setEntranceSpin(-0.7);
    motion.componentComplete();
    EXPECT_DOUBLE_EQ(motion.position(), 2.3);
    EXPECT_EQ(motion.lastDetent(), 3);

    motion.appear();
    EXPECT_EQ(motion.position(), 3);
    EXPECT_EQ(motion.motion(), DetentWheelMotion::Motion::Entrance);
    EXPECT_EQ(settled.count(), 0);
    EXPECT_EQ(ticks.count(), 0);
}

TEST_F(Wheel, NotchesStepOneDetentEachFromWhereTheLastOneSettled)
{
    start(6, 0);
    // A notch up at the first item settles on it again: reported, but no movement and no tick.
    EXPECT_TRUE(motion.wheel(0, 120, false, true));
    EXPECT_EQ(settledIndexes(), QList<int>{ 0 });
    EXPECT_EQ(ticks.count(), 0);

    // Three quick notches down, each of any size, move three detents while the springs play.
    for (const double delta : { -120.0, -15.0, -480.0 })
        EXPECT_TRUE(motion.wheel(0, delta, false, true));
    EXPECT_EQ(settledIndexes(), (QList<int>{ 0, 1, 2, 3 }));
    EXPECT_EQ(ticks.count(), 3);
    EXPECT_EQ(motion.position(), 3);
    EXPECT_EQ(motion.motion(), DetentWheelMotion::Motion::Settle);
}

TEST_F(Wheel, TrackpadSettlesOnceAfterTheLastEvent)
{
    start(6, 1);
    motion.wheel(0, -10, true, true);
    clock.advance(50ms);
    motion.wheel(0, -10, true, true);
    clock.advance(80ms);
    motion.wheel(0, -12, true, true); // position 1 + 32/31 ≈ 2.03
    EXPECT_NEAR(motion.position(), 1 + 32.0 / 31, 1e-9);
    EXPECT_EQ(motion.motion(), DetentWheelMotion::Motion::Immediate);
    clock.advance(89ms);
    EXPECT_EQ(settled.count(), 0);
    clock.advance(1ms);
    EXPECT_EQ(settledIndexes(), QList<int>{ 2 });
    EXPECT_EQ(motion.position(), 2);
    EXPECT_EQ(ticks.count(), 1) << "the live turn crossed one detent; the settle plays none";
    clock.advance(1s);
    EXPECT_EQ(settled.count(), 1);
}

TEST_F(Wheel, ScrollDirectionsByAxisAndHover)
{
    start(4, 1, false);
    EXPECT_TRUE(motion.wheel(0, -120, false, true)) << "vertical scrolling turns a horizontal strip";
    EXPECT_EQ(settledIndexes(), QList<int>{ 2 });
    EXPECT_TRUE(motion.wheel(120, 30, false, true)) << "the larger delta wins";
    EXPECT_EQ(settledIndexes(), (QList<int>{ 2, 1 }));
    EXPECT_FALSE(motion.wheel(0, -120, false, false)) << "passed on when the pointer is elsewhere";

    WheelRig vertical;
    vertical.start(4, 1, true);
    EXPECT_TRUE(vertical.motion.wheel(-120, 0, false, true)) << "consumed, though it changes nothing";
    EXPECT_EQ(vertical.settled.count(), 0);
    EXPECT_EQ(vertical.motion.position(), 1);
}

TEST_F(Wheel, OverDragResistsAndSettlesOnTheLastItem)
{
    start(5, 3);
    QList<double> positions;
    for (const double translation : { -31.0, -93.0, -200.0, -400.0 }) {
        motion.dragChanged(translation);
        positions.append(motion.position());
    }
    EXPECT_EQ(positions.first(), 4);
    EXPECT_LT(positions.at(1), positions.at(2));
    EXPECT_LT(positions.last(), 4.45);
    EXPECT_TRUE(motion.isDragging());
    EXPECT_EQ(ticks.count(), 1) << "one tick: the centre crossed into the last item";

    motion.setSelectedIndex(0); // ignored while dragging
    EXPECT_GT(motion.position(), 4);
    motion.dragEnded(-400, 0);
    EXPECT_FALSE(motion.isDragging());
    EXPECT_EQ(settledIndexes(), QList<int>{ 4 });
}

TEST_F(Wheel, FlickCarriesToThePredictedEnd)
{
    start(30, 2);
    motion.dragChanged(-20);
    motion.dragEnded(-20, -100); // about 70 points in all: two detents and a quarter
    EXPECT_EQ(settledIndexes(), QList<int>{ 4 });

    motion.dragChanged(50);
    motion.dragEnded(50, 20000); // a strong flick stops on the first item
    EXPECT_EQ(settledIndexes(), (QList<int>{ 4, 0 }));
}

TEST_F(Wheel, ClickSettlesOnACellOrActivatesTheRestingCentre)
{
    start(6, 2);
    motion.wheel(0, -4, true, true); // a little trackpad turn: 2.13, still nearest 2
    motion.clickCell(2);
    EXPECT_EQ(activated.count(), 0) << "not at rest yet: settles instead";
    EXPECT_EQ(settledIndexes(), QList<int>{ 2 });
    motion.clickCell(2);
    EXPECT_EQ(activated.count(), 1);

    motion.clickCell(4);
    EXPECT_EQ(settledIndexes(), (QList<int>{ 2, 4 }));
    EXPECT_EQ(ticks.count(), 0) << "clicks play no tick";
}

TEST_F(Wheel, FollowingTheOwnerTurnsWithoutReporting)
{
    start(6, 0);
    motion.setSelectedIndex(4);
    EXPECT_EQ(motion.position(), 4);
    EXPECT_EQ(motion.motion(), DetentWheelMotion::Motion::Settle);
    EXPECT_EQ(motion.lastDetent(), 4);
    motion.setSelectedIndex(40); // limited to the items
    EXPECT_EQ(motion.position(), 5);
    EXPECT_EQ(settled.count(), 0);
    EXPECT_EQ(ticks.count(), 0);

    // The owner answering a settle with the same index does not move the drum again.
    QObject::connect(&motion, &DetentWheelMotion::settled, &motion, &DetentWheelMotion::setSelectedIndex);
    QSignalSpy moved(&motion, &DetentWheelMotion::positionChanged);
    motion.decrement();
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(motion.selectedIndex(), 4);
}

TEST_F(Wheel, AccessibilityStepsWithinTheItems)
{
    start(3, 1);
    motion.increment();
    motion.increment();
    motion.decrement();
    EXPECT_EQ(settledIndexes(), (QList<int>{ 2, 2, 1 }));
    EXPECT_EQ(ticks.count(), 0);
}

TEST_F(Wheel, EmptyWheelNeverReports)
{
    start(0, 3);
    EXPECT_EQ(motion.currentDetent(), 0);
    motion.increment();
    motion.wheel(0, -120, false, true);
    motion.dragChanged(-500);
    EXPECT_LT(motion.position(), 0.45);
    motion.dragEnded(-500, 0);
    motion.dragChanged(500);
    EXPECT_GT(motion.position(), -0.45);
    EXPECT_EQ(settled.count(), 0);
}

TEST_F(Wheel, PendingSettleDiesWithTheWheel)
{
    start(6, 1);
    motion.wheel(0, -20, true, true);
    motion.disappear();
    clock.advance(1s);
    EXPECT_EQ(settled.count(), 0);

    // And a drag that begins cancels it too.
    motion.appear();
    motion.wheel(0, -20, true, true);
    motion.dragChanged(5);
    clock.advance(1s);
    EXPECT_EQ(settled.count(), 0);
}

} // namespace
