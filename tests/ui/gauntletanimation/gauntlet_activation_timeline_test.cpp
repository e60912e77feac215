#include "qt_test_printers.h"
#include "ui/gauntletanimation/gauntlet_activation_scene.h"
#include "ui/gauntletanimation/gauntlet_activation_timeline.h"
#include "virtual_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using namespace GauntletActivationTimeline;

namespace {

// A scene on a virtual clock, started at the clock's now.
struct ScenePlay {
    explicit ScenePlay(bool reduceMotion)
    {
        scene = std::make_unique<GauntletActivationScene>();
        scene->setClock(clock);
        scene->setReduceMotion(reduceMotion);
        scene->setStageSize(QSizeF(1200, 800));
        scene->setSourcePoint(QPointF(900, 760));
        scene->start();
    }
    // Moves to `at` after the start (never back), with a frame there.
    void to(std::chrono::milliseconds at)
    {
        clock.advance(at - elapsed);
        elapsed = at;
        scene->tick();
    }

    VirtualClock clock;
    std::unique_ptr<GauntletActivationScene> scene;
    std::chrono::milliseconds elapsed{ 0 };
};

TEST(ActivationTimeline, CardComesAfterTheSumOfTheWaits)
{
    EXPECT_NEAR(cardAppearsAfter(false), 3.25, 1e-9);
    EXPECT_NEAR(cardAppearsAfter(true), 1.19, 1e-9);
    EXPECT_EQ(steps(false).size(), 11);
    EXPECT_EQ(steps(true).size(), 11);
    for (bool reduceMotion : { false, true }) {
        int taps = 0;
        for (const Step &step : steps(reduceMotion))
            taps += step.haptic ? 1 : 0;
        EXPECT_EQ(taps, 1) << "one tap, just before the strike";
        EXPECT_TRUE(steps(reduceMotion)[8].haptic);
    }
}

struct Moment {
    const char *name;
    bool reduceMotion;
    std::chrono::milliseconds at;
    QString asset;
    bool cardShown;
    double blackout;
    double travel;
    double impact;
};

class ActivationSteps : public testing::TestWithParam<Moment>
{
};

// The scene at fixed moments of the timeline in virtual time: the pose changes, the card at 3.25 s
// (1.19 s under reduced motion) and not a millisecond before.
TEST_P(ActivationSteps, SceneStandsWhereTheTimelineSays)
{
    const Moment &m = GetParam();
    ScenePlay run(m.reduceMotion);
    run.to(m.at);
    EXPECT_EQ(run.scene->artifactAssetName(), m.asset);
    EXPECT_EQ(run.scene->explanationIsVisible(), m.cardShown);
    EXPECT_NEAR(run.scene->blackoutProgress(), m.blackout, 1e-3);
    EXPECT_NEAR(run.scene->travelProgress(), m.travel, 2e-3);
    EXPECT_NEAR(run.scene->impactProgress(), m.impact, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Timeline, ActivationSteps,
    testing::Values(Moment{ "Reset", false, 0ms, u"GauntletOpen"_s, false, 0, 0, 0 },
        Moment{ "DarkeningBegins", false, 720ms, u"GauntletOpen"_s, false, 0, 0.9945, 0 },
        Moment{ "HalfClenched", false, 1705ms, u"GauntletHalfClenched"_s, false, 1, 1, 0 },
        Moment{ "Closed", false, 2020ms, u"GauntletClosed"_s, false, 1, 1, 0 },
        Moment{ "JustBeforeTheCard", false, 3249ms, u"GauntletClosed"_s, false, 1, 1, 0.7680 },
        Moment{ "Card", false, 3250ms, u"GauntletClosed"_s, true, 1, 1, 0.7685 },
        Moment{ "StrikeOver", false, 4200ms, u"GauntletClosed"_s, true, 1, 1, 1 },
        Moment{ "StillReset", true, 0ms, u"GauntletOpen"_s, false, 0, 1, 0 },
        Moment{ "StillHalfClenched", true, 660ms, u"GauntletHalfClenched"_s, false, 1, 1, 0 },
        Moment{ "StillStrike", true, 830ms, u"GauntletClosed"_s, false, 1, 1, 0.22 },
        Moment{ "StillJustBeforeTheCard", true, 1189ms, u"GauntletClosed"_s, false, 1, 1, 1 },
        Moment{ "StillCard", true, 1190ms, u"GauntletClosed"_s, true, 1, 1, 1 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ActivationScene, ReducedMotionNeverFliesSwingsOrDistorts)
{
    ScenePlay run(true);
    double largestYaw = 0;
    bool fieldRan = false;
    for (auto at = 0ms; at <= 1500ms; at += 5ms) {
        run.to(at);
        EXPECT_EQ(run.scene->travelProgress(), 1) << at.count();
        largestYaw = std::max(largestYaw, std::abs(run.scene->clenchYaw()));
        fieldRan = fieldRan || run.scene->impactFieldActive();
    }
    EXPECT_EQ(largestYaw, 0);
    EXPECT_FALSE(fieldRan);
    EXPECT_EQ(run.scene->hapticTaps(), 1);
    EXPECT_EQ(run.scene->frame().arc, 0);
    EXPECT_EQ(run.scene->artifactCentre(), run.scene->restingPoint()) << "at rest from the first frame";
}

TEST(ActivationScene, StrikeFlashAndBeamWithAndWithoutMotion)
{
    ScenePlay moving(false);
    moving.to(2190ms + 70ms); // the strike's linear 0.07 s is over
    EXPECT_NEAR(moving.scene->flashOpacity(), 0.82, 1e-9);
    EXPECT_NEAR(moving.scene->beamIntensity(), 1, 1e-9);
    EXPECT_TRUE(moving.scene->impactFieldActive());
    moving.to(4100ms);
    EXPECT_FALSE(moving.scene->impactFieldActive()) << "the impact is over";
    EXPECT_NEAR(moving.scene->beamIntensity(), 0.18, 1e-9);

    ScenePlay still(true);
    still.to(830ms + 100ms);
    EXPECT_NEAR(still.scene->flashOpacity(), 0.12, 0.02);
    EXPECT_NEAR(still.scene->beamIntensity(), 0.28, 1e-9);
}

// Ended during the flight (the controller destroys the view on Escape): no further step runs and
// the tap never comes.
TEST(ActivationScene, EndedDuringTheFlightRunsNoFurtherStep)
{
    ScenePlay run(false);
    run.to(400ms);
    QSignalSpy taps(run.scene.get(), &GauntletActivationScene::hapticTapped);
    run.scene.reset();
    EXPECT_EQ(run.clock.pendingTimerCount(), 0);
    run.clock.advance(5s);
    EXPECT_EQ(taps.count(), 0);
}

// Two confirms start one retreat, which says `confirmed` once after 0.43 s (0.17 s still); ended
// during the retreat, it never says it.
TEST(ActivationScene, TwoConfirmsStartOneRetreat)
{
    for (bool reduceMotion : { false, true }) {
        ScenePlay run(reduceMotion);
        run.to(reduceMotion ? 1190ms : 3250ms);
        QSignalSpy confirmed(run.scene.get(), &GauntletActivationScene::confirmed);
        run.scene->confirmActivation();
        run.scene->confirmActivation();
        EXPECT_TRUE(run.scene->confirmationInFlight());
        EXPECT_FALSE(run.scene->explanationIsVisible());
        const auto retreat = reduceMotion ? 170ms : 430ms;
        run.to(run.elapsed + retreat - 1ms);
        EXPECT_EQ(confirmed.count(), 0);
        run.to(run.elapsed + 1ms);
        EXPECT_EQ(confirmed.count(), 1) << reduceMotion;
        EXPECT_NEAR(run.scene->travelProgress(), reduceMotion ? 1.0 : 0.0, 1e-9);
        EXPECT_NEAR(run.scene->artifactOpacity(), reduceMotion ? 0.0 : 0.78, 1e-9);
        EXPECT_NEAR(run.scene->energyProgress(), 0.28, 1e-9);
        run.scene->confirmActivation();
        run.to(run.elapsed + 1s);
        EXPECT_EQ(confirmed.count(), 1);
    }

    ScenePlay cut(false);
    cut.to(3300ms);
    QSignalSpy confirmed(cut.scene.get(), &GauntletActivationScene::confirmed);
    cut.scene->confirmActivation();
    cut.to(3500ms);
    cut.scene.reset();
    cut.clock.advance(1s);
    EXPECT_EQ(confirmed.count(), 0);
}

struct FrameCase {
    const char *name;
    QSizeF window;
    QPointF source;
    double travel;
    QPointF centre;
    double height;
    double arc;
};

class ActivationFrames : public testing::TestWithParam<FrameCase>
{
};

TEST_P(ActivationFrames, ArtifactFliesOnItsArcToTheRestingPoint)
{
    const FrameCase &c = GetParam();
    const Frame f = frame(c.window, c.source, c.travel, 0, 0, false);
    EXPECT_NEAR(f.artifactCentre.x(), c.centre.x(), 1e-6);
    EXPECT_NEAR(f.artifactCentre.y(), c.centre.y(), 1e-6);
    EXPECT_NEAR(f.artifactHeight, c.height, 1e-9);
    EXPECT_NEAR(f.arc, c.arc, 1e-6);
}

// 1200 x 800: resting at (600, 280), 480 high; from (900, 680) the distance is 500, so the arc is
// 110, all of it at mid-flight. From the resting point there is no arc. A very tall window caps the
// artifact at 640, a short one keeps it at 400.
INSTANTIATE_TEST_SUITE_P(Flight, ActivationFrames,
    testing::Values(FrameCase{ "Start", { 1200, 800 }, { 900, 680 }, 0, { 900, 680 }, 480, 110 },
        FrameCase{ "MidFlight", { 1200, 800 }, { 900, 680 }, 0.5, { 750, 370 }, 480, 110 },
        FrameCase{ "Arrived", { 1200, 800 }, { 900, 680 }, 1, { 600, 280 }, 480, 110 },
        FrameCase{ "FromTheRestingPoint", { 1200, 800 }, { 600, 280 }, 0.5, { 600, 280 }, 480, 0 },
        FrameCase{ "FarAwayCapsTheArc", { 1200, 800 }, { 0, 800 }, 0.5, { 300, 400 }, 480, 140 },
        FrameCase{ "Tall", { 1200, 2000 }, { 600, 0 }, 1, { 600, 700 }, 640, 140 },
        FrameCase{ "Short", { 1200, 500 }, { 600, 175 }, 1, { 600, 175 }, 400, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ActivationFrames, SourceIsClampedIntoTheWindowAndTheImpactSitsAboveTheRest)
{
    EXPECT_EQ(clampedSource({ -40, 900 }, { 1200, 800 }), QPointF(0, 800));
    EXPECT_EQ(clampedSource({ 1300, -5 }, { 1200, 800 }), QPointF(1200, 0));
    const Frame f = frame({ 1200, 800 }, { 900, 680 }, 1, 1, 1, false);
    EXPECT_NEAR(f.impactCentre.y(), 280 - 0.13 * 480, 1e-9);
    EXPECT_NEAR(f.kickScale, 1.055, 1e-12);
    EXPECT_NEAR(f.kickLift, 10, 1e-12);
    EXPECT_NEAR(f.flightTilt, 0, 1e-9);
    EXPECT_NEAR(f.cyanGlowOpacity, 0.58, 1e-12);
    EXPECT_EQ(cardBottomPadding(600), 28);
    EXPECT_NEAR(cardBottomPadding(1200), 42, 1e-9);
    EXPECT_FALSE(impactFieldActive(0, false));
    EXPECT_FALSE(impactFieldActive(1, false));
    EXPECT_TRUE(impactFieldActive(0.5, false));
    EXPECT_FALSE(impactFieldActive(0.5, true));
}

TEST(ActivationCurves, EaseAndSpringReachTheirEnds)
{
    for (const Curve &curve : { linear(0.2), easeIn(0.2), easeOut(0.2), easeInOut(0.2), spring(0.78, 0.92) }) {
        EXPECT_EQ(curve.at(0), 0);
        EXPECT_EQ(curve.at(curve.settlesAfter()), 1);
    }
    EXPECT_NEAR(easeInOut(1).at(0.5), 0.5, 1e-6);
    EXPECT_LT(easeIn(1).at(0.5), 0.5);
    EXPECT_GT(easeOut(1).at(0.5), 0.5);
    EXPECT_GT(spring(0.22, 0.84).at(0.2), 1) << "an underdamped spring overshoots";
    EXPECT_EQ(immediate().at(0), 1);
}

} // namespace
