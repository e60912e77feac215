#include "test_window.h"
#include "ui/drop/window_file_drop_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class DropModel : public testing::Test
{
protected:
    void advance(std::chrono::milliseconds by) { ports.clock->advance(by); }

    TestPorts ports;
    WindowFileDropModel model{ *ports.clock };
};

} // namespace

TEST_F(DropModel, LeavingAndComingBackWithinTheDebounceKeepsTheDrag)
{
    model.dropTargetMoved(QPointF(10, 20));
    const QDateTime epoch = model.sessionEpoch();
    ASSERT_TRUE(model.isTargeted());
    ASSERT_TRUE(model.isAuraVisible());
    QSignalSpy targeted(&model, &WindowFileDropModel::isTargetedChanged);

    advance(40ms);
    model.dropTargetExited();
    advance(80ms);
    model.dropTargetMoved(QPointF(30, 40));
    advance(500ms);
    EXPECT_TRUE(model.isTargeted());
    EXPECT_TRUE(model.isAuraVisible());
    EXPECT_EQ(model.sessionEpoch(), epoch);
    EXPECT_EQ(targeted.count(), 0);
    EXPECT_EQ(model.pointer(), QPointF(30, 40));

    // Gone for longer: targeting ends after 0.09 s and the aura 0.26 s after that.
    model.dropTargetExited();
    advance(89ms);
    EXPECT_TRUE(model.isTargeted());
    advance(1ms);
    EXPECT_FALSE(model.isTargeted());
    EXPECT_TRUE(model.isAuraVisible());
    advance(259ms);
    EXPECT_TRUE(model.isAuraVisible());
    advance(1ms);
    EXPECT_FALSE(model.isAuraVisible());
}

TEST_F(DropModel, ADragBackDuringTheFadeStartsANewSession)
{
    model.dropTargetMoved(QPointF(1, 1));
    const QDateTime firstEpoch = model.sessionEpoch();
    model.dropTargetExited();
    advance(90ms + 100ms);
    ASSERT_FALSE(model.isTargeted());
    model.dropTargetMoved(QPointF(2, 2));
    EXPECT_TRUE(model.isTargeted());
    EXPECT_GT(model.sessionEpoch(), firstEpoch);
    EXPECT_EQ(model.phaseChangedAt(), model.sessionEpoch());
    advance(1s);
    EXPECT_TRUE(model.isAuraVisible());
}

TEST_F(DropModel, ADropEndsTargetingAtOnceAndStartsAFlight)
{
    model.dropTargetMoved(QPointF(5, 5));
    model.dropPerformed(QPointF(100, 200));
    EXPECT_FALSE(model.isTargeted());
    ASSERT_TRUE(model.flight());
    EXPECT_EQ(model.flight()->origin, QPointF(100, 200));
    const QString first = model.flightID();

    // A leave after the drop finds targeting over and does nothing more.
    model.dropTargetExited();
    model.dropPerformed(QPointF(300, 400));
    const QString second = model.flightID();
    EXPECT_NE(first, second);
    model.finishFlight(first);
    EXPECT_EQ(model.flightID(), second);
    advance(260ms);
    EXPECT_FALSE(model.isAuraVisible());

    model.flightShown(second);
    advance(499ms);
    EXPECT_TRUE(model.hasFlight());
    advance(1ms);
    EXPECT_FALSE(model.hasFlight());
}

TEST_F(DropModel, WithoutAPointTheLastPointerIsKeptOnlyWhileTargeted)
{
    model.dropTargetMoved(QPointF(7, 8));
    model.dropTargetMoved(std::nullopt);
    EXPECT_EQ(model.pointer(), QPointF(7, 8));
    model.settleDropTarget();
    model.dropTargetMoved(std::nullopt);
    EXPECT_FALSE(model.pointer().has_value());
    // Without a pointer or a composer the glow gathers at 50 % across and 78 % down.
    EXPECT_EQ(model.glowFocus(QPointF(0, 0), QSizeF(1000, 500)), QPointF(500, 390));
}

TEST_F(DropModel, TheGlowRisesOver180msAndFallsOver260ms)
{
    model.dropTargetMoved(QPointF(0, 0));
    EXPECT_DOUBLE_EQ(model.glowIntensity(), 0);
    advance(90ms);
    EXPECT_DOUBLE_EQ(model.glowIntensity(), 0.5);
    advance(90ms);
    EXPECT_DOUBLE_EQ(model.glowIntensity(), 1);
    advance(1s);
    EXPECT_DOUBLE_EQ(model.glowIntensity(), 1);
    EXPECT_DOUBLE_EQ(model.glowElapsed(), 1.18);
    model.settleDropTarget();
    EXPECT_DOUBLE_EQ(model.glowIntensity(), 1);
    advance(130ms);
    EXPECT_DOUBLE_EQ(model.glowIntensity(), 0.5);
    advance(130ms);
    EXPECT_DOUBLE_EQ(model.glowIntensity(), 0);
}

TEST(DropFlight, RisesAboveTheLineByAtMost18PercentOr90Points)
{
    const QPointF from(0, 500);
    EXPECT_EQ(WindowFileDropModel::flightPosition(from, QPointF(200, 500), 0), from);
    EXPECT_EQ(WindowFileDropModel::flightPosition(from, QPointF(200, 500), 1), QPointF(200, 500));
    const QPointF halfway = WindowFileDropModel::flightPosition(from, QPointF(200, 500), 0.5);
    EXPECT_DOUBLE_EQ(halfway.x(), 100);
    EXPECT_DOUBLE_EQ(halfway.y(), 500 - 36);
    EXPECT_DOUBLE_EQ(WindowFileDropModel::flightPosition(from, QPointF(1000, 500), 0.5).y(), 500 - 90);
}
