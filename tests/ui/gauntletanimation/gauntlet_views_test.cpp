#include "qml_test_loader.h"
#include "qt_test_printers.h"
#include "shown_item.h"
#include "ui/effects/motion_preferences.h"
#include "ui/effects/render_capabilities.h"
#include "ui/gauntletanimation/gauntlet_activation_scene.h"
#include "ui/gauntletanimation/gauntlet_animation_view_model.h"
#include "ui/gauntletanimation/gauntlet_edge_lightning.h"
#include "wait_until.h"
#include "window_activation.h"

#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_GauntletPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_GauntletAnimationPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QByteArray imports = "import QtQuick\nimport Corvane.Ui.GauntletAnimation\n";

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

void click(QQuickWindow &window, QQuickItem *item)
{
    ASSERT_TRUE(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
}

GauntletActivationScene *sceneOf(QQuickItem *view)
{
    return view ? view->property("scene").value<GauntletActivationScene *>() : nullptr;
}

// Both plain and full effects, with and without motion: every component is made without a warning.
class GauntletViews : public testing::TestWithParam<std::pair<bool, bool>>
{
protected:
    void SetUp() override
    {
        RenderCapabilities::instance().setUsesPlainEffects(GetParam().first);
        MotionPreferences::instance().setReduceMotion(GetParam().second);
    }
    void TearDown() override
    {
        RenderCapabilities::instance().setUsesPlainEffects(false);
        MotionPreferences::instance().setReduceMotion(false);
    }
    QmlTestLoader loader;
};

TEST_P(GauntletViews, EachComponentIsMadeAndDrawnWithoutWarnings)
{
    const QByteArray cases[] = {
        "GauntletConicRing { diameter: 80; lineWidth: 6; colors: [\"cyan\", \"white\", \"violet\", \"cyan\"] }",
        "GauntletRadialDisc { diameter: 80; colors: [\"white\", \"transparent\"] }",
        "GauntletBlackoutView { width: 800; height: 600; progress: 0.6; center: Qt.point(400, 200); "
        "reduceMotion: false }",
        "GauntletEnergyField { width: 300; height: 450; progress: 0.8 }",
        "GauntletArtifactView { width: 300; height: 450; assetName: \"GauntletHalfClenched\"; energyProgress: 0.5; "
        "transitionBlur: 3; artifactOpacity: 0.8 }",
        "GauntletImpactEffectView { width: 800; height: 600; center: Qt.point(400, 200); impactProgress: 0.4; "
        "beamIntensity: 0.7; flashOpacity: 0.5 }",
        "GauntletExplanationCard {}",
        "GauntletCloseButton {}",
        "GauntletWindowEnergyBorder { width: 1000; height: 700 }",
        "Rectangle { width: 400; height: 300; color: \"steelblue\"; layer.enabled: true; layer.effect: "
        "GauntletImpactField { impactCentre: Qt.point(200, 120); progress: 0.4 } }",
        "GauntletAnimationView { width: 1000; height: 700; sourcePoint: Qt.point(900, 650) }",
    };
    for (const QByteArray &item : cases) {
        SCOPED_TRACE(item.toStdString());
        auto object = loader.createFromData(imports + item);
        ASSERT_TRUE(object);
        ShownItem shown(object.get(), QSize(1000, 700));
        EXPECT_FALSE(shown.window.grabWindow().isNull());
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, GauntletViews,
    testing::Values(std::pair{ false, false }, std::pair{ true, false }, std::pair{ false, true }),
    [](const auto &info) {
        return std::string(info.param.first ? "Plain" : "Full") + (info.param.second ? "Still" : "Moving");
    });

// A window of a shell's size with the host over it, and the activation played from a launch point.
class GauntletController : public testing::Test
{
protected:
    void SetUp() override
    {
        MotionPreferences::instance().setReduceMotion(true); // the card after 1.19 s
        host = loader.createFromData(imports
            + "Item { width: 1000; height: 700\n"
              "GauntletAnimationHost { objectName: \"host\"; anchors.fill: parent } }");
        ASSERT_TRUE(host);
        shown = std::make_unique<ShownItem>(host.get(), QSize(1000, 700));
        // Keys go to the active window.
        ASSERT_TRUE(WindowActivation::activate(&shown->window));
    }
    void TearDown() override
    {
        controller().dismissGauntletAnimation();
        shown.reset();
        MotionPreferences::instance().setReduceMotion(false);
    }

    static GauntletAnimationViewModel &controller() { return GauntletAnimationViewModel::instance(); }
    QPointF global(QPointF local) const { return shown->window.mapToGlobal(local.toPoint()); }
    QQuickItem *hostItem() const { return findItem(shown->item, u"host"_s); }

    // Plays the activation from `local` until its card shows; the action counts confirmations and
    // notes whether the view was still in the window when it ran.
    void presentUntilTheCard(QPointF local)
    {
        controller().presentGauntletAnimation(global(local), [this] {
            ++confirmations;
            viewGoneAtConfirmation
                = controller().view() == nullptr && !findItem(hostItem(), u"gauntletAnimationView"_s);
        });
        ASSERT_TRUE(controller().view());
        ASSERT_TRUE(waitUntil([&] { return sceneOf(controller().view())->explanationIsVisible(); }));
        QQuickItem *card = findItem(controller().view(), u"gauntletExplanationCard"_s);
        ASSERT_TRUE(waitUntil([&] { return card->opacity() == 1; }));
    }

    QmlTestLoader loader;
    std::unique_ptr<QObject> host;
    std::unique_ptr<ShownItem> shown;
    int confirmations = 0;
    bool viewGoneAtConfirmation = false;
};

TEST_F(GauntletController, PlaysOverTheHostFromTheClampedLaunchPoint)
{
    controller().presentGauntletAnimation(global(QPointF(-50, 900)), [] {});
    QQuickItem *view = controller().view();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->parentItem(), hostItem());
    EXPECT_EQ(view->property("sourcePoint").toPointF(), QPointF(0, 700));
    EXPECT_EQ(view->size(), QSizeF(1000, 700));
    EXPECT_TRUE(view->hasActiveFocus());

    // A second request leaves exactly one view: the first is gone.
    const QPointer<QQuickItem> first = view;
    controller().presentGauntletAnimation(global(QPointF(500, 650)), [] {});
    ASSERT_TRUE(waitUntil([&] { return first.isNull(); }));
    int views = 0;
    for (QQuickItem *child : hostItem()->childItems())
        views += child->objectName() == u"gauntletAnimationView"_s && child->isVisible() ? 1 : 0;
    EXPECT_EQ(views, 1);
    EXPECT_EQ(controller().view()->property("sourcePoint").toPointF(), QPointF(500, 650));
}

TEST_F(GauntletController, EscapeTearsDownWithoutConfirming)
{
    controller().presentGauntletAnimation(global(QPointF(500, 650)), [this] { ++confirmations; });
    ASSERT_TRUE(controller().isShowing());
    QTest::keyClick(&shown->window, Qt::Key_Escape);
    EXPECT_FALSE(controller().isShowing());
    EXPECT_EQ(confirmations, 0);
    EXPECT_EQ(findItem(hostItem(), u"gauntletAnimationView"_s), nullptr);
}

TEST_F(GauntletController, UseGauntletConfirmsOnceAfterTheViewIsGone)
{
    ASSERT_NO_FATAL_FAILURE(presentUntilTheCard(QPointF(500, 650)));
    const QPointer<QQuickItem> view = controller().view();
    QQuickItem *use = findItem(view, u"gauntletUseButton"_s);
    click(shown->window, use);
    click(shown->window, use);
    ASSERT_TRUE(waitUntil([&] { return confirmations > 0; }));
    // The view and its scene, whose timers could confirm again, are gone.
    ASSERT_TRUE(waitUntil([&] { return view.isNull(); }));
    EXPECT_EQ(confirmations, 1);
    EXPECT_TRUE(viewGoneAtConfirmation);
    EXPECT_FALSE(controller().isShowing());
}

TEST_F(GauntletController, ReturnConfirmsAndNotNowDismisses)
{
    ASSERT_NO_FATAL_FAILURE(presentUntilTheCard(QPointF(500, 650)));
    QTest::keyClick(&shown->window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return confirmations == 1; }));

    ASSERT_NO_FATAL_FAILURE(presentUntilTheCard(QPointF(500, 650)));
    const QPointer<QQuickItem> view = controller().view();
    click(shown->window, findItem(view, u"gauntletNotNowButton"_s));
    EXPECT_FALSE(controller().isShowing());
    ASSERT_TRUE(waitUntil([&] { return view.isNull(); }));
    EXPECT_EQ(confirmations, 1);
}

TEST_F(GauntletController, EscapeDuringTheRetreatNeverConfirms)
{
    ASSERT_NO_FATAL_FAILURE(presentUntilTheCard(QPointF(500, 650)));
    const QPointer<QQuickItem> view = controller().view();
    sceneOf(view)->confirmActivation();
    QTest::keyClick(&shown->window, Qt::Key_Escape);
    EXPECT_FALSE(controller().isShowing());
    // The retreat's timer went with the scene.
    ASSERT_TRUE(waitUntil([&] { return view.isNull(); }));
    EXPECT_EQ(confirmations, 0);
}

TEST_F(GauntletController, WithoutAHostNothingShows)
{
    shown.reset();
    host.reset();
    int runs = 0;
    controller().presentGauntletAnimation(QPointF(10, 10), [&] { ++runs; });
    EXPECT_FALSE(controller().isShowing());
    EXPECT_EQ(runs, 0);
}

} // namespace

namespace {

// The window closes while the activation shows: it goes with it, and nothing is confirmed.
TEST_F(GauntletController, ClosingTheWindowEndsTheActivation)
{
    controller().presentGauntletAnimation(global(QPointF(500, 650)), [this] { ++confirmations; });
    ASSERT_TRUE(controller().isShowing());
    const QPointer<QQuickItem> view = controller().view();
    shown.reset();
    host.reset();
    EXPECT_FALSE(controller().isShowing());
    // The view and its scene, whose timers could confirm, are gone.
    ASSERT_TRUE(waitUntil([&] { return view.isNull(); }));
    EXPECT_EQ(confirmations, 0);
}

} // namespace
