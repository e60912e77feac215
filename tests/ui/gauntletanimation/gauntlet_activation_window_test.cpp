#include "app/window_qml_plugins.h"
#include "live_run_support.h"
#include "model/prompt_literals.h"
#include "ui/effects/motion_preferences.h"
#include "ui/gauntletanimation/gauntlet_activation_scene.h"
#include "ui/gauntletanimation/gauntlet_animation_view_model.h"
#include "ui/gauntletanimation/gauntlet_edge_lightning.h"
#include "viewmodel/composer/composer_view_model.h"
#include "viewmodel/conversation/conversation_view_model.h"
#include "viewmodel/settings/settings.h"
#include "virtual_clock.h"
#include "window_driver.h"

#include <QJsonDocument>
#include <QPointer>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

namespace {

const QString gauntletLoopKey = u"tarnwick.settings.gauntletLoop"_s;

// A signed-in window whose first message made a thread (the real claude against the loopback mock,
// every request body kept), with the Gauntlet loop offered by the user's setting. The launch control
// in the model selector starts the activation over the window.
class ActivationWindow : public LiveRunWindow, protected WindowDriver
{
protected:
    ActivationWindow()
        : WindowDriver(u"activation-"_s)
    { }

    void TearDown() override
    {
        GauntletAnimationViewModel::instance().dismissGauntletAnimation();
        closeWindow();
        LiveRunWindow::TearDown();
        UserDefaults::remove(gauntletLoopKey);
        MotionPreferences::instance().setReduceMotion(false);
    }

    void start()
    {
        UserDefaults::setValue(gauntletLoopKey, true);
        ASSERT_NO_FATAL_FAILURE(
            startWindowWith({ .arguments = { u"--text"_s, u"Done."_s }, .keepRequestBodies = true }));
        ASSERT_NO_FATAL_FAILURE(open(*m_vm));
        ASSERT_TRUE(waitUntil([&] { return named(u"composerTextArea"_s); }, 20s));
        ASSERT_TRUE(WindowActivation::activate(window, 60s));
        ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"make a thread"_s));
        ASSERT_TRUE(waitForRunsToEnd());
        ASSERT_TRUE(waitUntil([&] { return !m_vm->conversation()->selectedThreadID().isEmpty(); }));
    }

    ComposerViewModel &composer() const { return *m_vm->composer(); }
    static GauntletAnimationViewModel &controller() { return GauntletAnimationViewModel::instance(); }
    GauntletActivationScene *scene() const
    {
        QQuickItem *view = controller().view();
        return view ? view->property("scene").value<GauntletActivationScene *>() : nullptr;
    }

    // Opens the selector and clicks its launch control: the activation starts over the window.
    void launch()
    {
        ASSERT_TRUE(WindowActivation::activate(window, 60s));
        ASSERT_TRUE(clickWhenStill(u"composerModelSelectorFace"_s));
        ASSERT_TRUE(waitUntil([&] { return named(u"gauntletLaunchControl"_s); }));
        ASSERT_TRUE(clickWhenStill(u"gauntletLaunchControl"_s));
        ASSERT_TRUE(waitUntil([&] { return controller().isShowing(); }));
        ASSERT_EQ(controller().view()->window(), window) << "an item inside the window, not a window of its own";
        ASSERT_TRUE(named(u"gauntletAnimationView"_s));
    }

    void waitForTheCard()
    {
        ASSERT_TRUE(waitUntil([&] { return scene() && scene()->explanationIsVisible(); }, 20s));
        QQuickItem *card = named(u"gauntletExplanationCard"_s);
        ASSERT_TRUE(card);
        ASSERT_TRUE(waitUntil([&] { return card->opacity() == 1; }));
    }

    // The request bodies of the mock that carry the text.
    QList<QJsonObject> requestsWith(const QString &text) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject &body : m_mock->requestBodies()) {
            if (QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)).contains(text))
                found.append(body);
        }
        return found;
    }
};

} // namespace

// The launch control plays the activation over the window; the mode stays off through the flight,
// the strike and the card. Two clicks on "Use Gauntlet" start one retreat, and the mode comes on only
// once the activation is gone: the border shows, the selector wears the badge, and the next message
// runs with the mode's instruction block in front of the prompt and the model's strongest effort.
TEST_F(ActivationWindow, UseGauntletTurnsTheModeOnOnceTheActivationIsGone)
{
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_FALSE(named(u"gauntletWindowEnergyBorder"_s)) << "no border outside Gauntlet mode";
    ASSERT_NO_FATAL_FAILURE(launch());

    ASSERT_TRUE(waitUntil([&] { return scene()->blackoutProgress() > 0.6 && scene()->energyProgress() > 0.3; }));
    shot(u"charging"_s);
    ASSERT_TRUE(waitUntil([&] { return scene()->impactProgress() > 0.08; }));
    shot(u"strike"_s);
    EXPECT_FALSE(composer().isGauntletEnabled());
    ASSERT_NO_FATAL_FAILURE(waitForTheCard());
    shot(u"card"_s);
    EXPECT_FALSE(composer().isGauntletEnabled()) << "nothing is on before the user confirms";

    // When the mode comes on the activation is already gone from the window.
    int retreats = 0;
    QObject::connect(scene(), &GauntletActivationScene::confirmed, [&] { ++retreats; });
    bool viewAtModeOn = true;
    QObject::connect(&composer(), &ComposerViewModel::contextChanged, [&] {
        if (composer().isGauntletEnabled())
            viewAtModeOn = controller().isShowing() || named(u"gauntletAnimationView"_s) != nullptr;
    });
    QQuickItem *use = named(u"gauntletUseButton"_s);
    click(use);
    click(use);
    ASSERT_TRUE(waitUntil([&] { return composer().isGauntletEnabled(); }));
    EXPECT_EQ(retreats, 1);
    EXPECT_FALSE(viewAtModeOn);
    EXPECT_FALSE(controller().isShowing());
    const QString threadKey = u"thread:"_s + m_vm->conversation()->selectedThreadID();
    EXPECT_TRUE(composer().gauntletEnabledContextKeys().contains(threadKey));

    QQuickItem *border = named(u"gauntletWindowEnergyBorder"_s);
    ASSERT_TRUE(border);
    EXPECT_EQ(border->size(), named(u"mainShell"_s)->size());
    EXPECT_TRUE(named(u"gauntletSelectedIndicator"_s)) << "the selector wears the badge";
    auto *strikes = border->property("strikes").value<GauntletStrikeLoop *>();
    ASSERT_TRUE(strikes);
    EXPECT_TRUE(strikes->isRunning());
    // A strike comes within 13 s of the border showing, and the window's frames draw it. The strike
    // runs 0.62 s, too short to be caught by the wall clock on a loaded machine: the loop starts
    // again on the test's clock, which stands halfway into the strike while frames come.
    VirtualClock clock;
    strikes->setRunning(false);
    strikes->setClock(clock);
    strikes->setRunning(true);
    ASSERT_TRUE(clock.nextDueIn());
    EXPECT_LE(*clock.nextDueIn(), GauntletEdgeLightning::longestPause);
    clock.advance(*clock.nextDueIn());
    ASSERT_TRUE(strikes->isStriking());
    clock.advance(GauntletEdgeLightning::strikeDuration / 2);
    ASSERT_TRUE(waitUntil([&] { return strikes->intensity() > 0.8; }, 20s)) << "a frame of the window ticks the strike";
    shot(u"border"_s);

    ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"polish the gauntlet goal"_s));
    ASSERT_TRUE(waitForRunsToEnd());
    const QList<QJsonObject> requests = requestsWith(u"polish the gauntlet goal"_s);
    ASSERT_FALSE(requests.isEmpty());
    const QString body = QString::fromUtf8(QJsonDocument(requests.first()).toJson(QJsonDocument::Compact));
    const qsizetype block = body.indexOf(PromptLiterals::gauntletOpen);
    ASSERT_GE(block, 0) << "the instruction block reached the model";
    EXPECT_LT(block, body.indexOf(u"polish the gauntlet goal"_s)) << "in front of the prompt";
    const ClaudeModelOption model = m_vm->settingsFeature().selectedModelOption();
    ASSERT_FALSE(model.supportedEfforts.isEmpty());
    const QList<QJsonObject> before = requestsWith(u"make a thread"_s);
    ASSERT_FALSE(before.isEmpty());
    EXPECT_NE(before.first().value(u"output_config"_s).toObject().value(u"effort"_s).toString(), u"max"_s)
        << "outside the mode the chosen effort";
    // The model's strongest effort, which the pinned claude takes as its own strongest, "max".
    EXPECT_EQ(requests.first().value(u"output_config"_s).toObject().value(u"effort"_s).toString(), u"max"_s)
        << "the strongest effort";
}

// Escape during the flight tears the activation down at once, and the mode stays off; the launch
// control then starts a fresh one, whose "Not now" leaves the mode off too.
TEST_F(ActivationWindow, EscapeDuringTheFlightLeavesTheModeOff)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(launch());
    // At once: the flight runs on the real clock, and a loaded machine could see it end first.
    ASSERT_TRUE(scene());
    ASSERT_LT(scene()->travelProgress(), 1.0);
    const QPointer<QQuickItem> flying = controller().view();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(controller().isShowing());
    EXPECT_FALSE(named(u"gauntletAnimationView"_s));
    // The view and its scene, whose steps could still confirm, are gone.
    ASSERT_TRUE(waitUntil([&] { return flying.isNull(); }));
    EXPECT_FALSE(composer().isGauntletEnabled());
    EXPECT_FALSE(named(u"gauntletWindowEnergyBorder"_s));

    MotionPreferences::instance().setReduceMotion(true);
    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_EQ(scene()->travelProgress(), 1) << "under reduced motion the gauntlet does not fly";
    ASSERT_NO_FATAL_FAILURE(waitForTheCard());
    shot(u"card-still"_s);
    const QPointer<QQuickItem> dismissed = controller().view();
    click(named(u"gauntletNotNowButton"_s));
    EXPECT_FALSE(controller().isShowing());
    ASSERT_TRUE(waitUntil([&] { return dismissed.isNull(); }));
    EXPECT_FALSE(composer().isGauntletEnabled());
}
