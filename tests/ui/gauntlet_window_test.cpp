#include "app/window_qml_plugins.h"
#include "live_run_support.h"
#include "storage/thread_metadata_file.h"
#include "ui/gauntlet/gauntlet_source_anchor.h"
#include "viewmodel/composer/composer_view_model.h"
#include "viewmodel/composer/model_selection.h"
#include "viewmodel/conversation/conversation_view_model.h"
#include "window_driver.h"

#include <QLineF>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

namespace {

const QString gauntletLoopKey = u"tarnwick.settings.gauntletLoop"_s;

// A signed-in window whose first message made a thread (the real claude against the loopback
// mock), with the Gauntlet loop offered by the user's setting; the composer's model selector is
// driven with the mouse.
class GauntletWindow : public LiveRunWindow, protected WindowDriver
{
protected:
    GauntletWindow()
        : WindowDriver(u"gauntlet-"_s)
    { }

    void TearDown() override
    {
        closeWindow();
        LiveRunWindow::TearDown();
    }

    void start()
    {
        UserDefaults::setValue(gauntletLoopKey, true);
        ASSERT_NO_FATAL_FAILURE(startWindowWith({ .arguments = { u"--text"_s, u"Done."_s } }));
        ASSERT_NO_FATAL_FAILURE(open(*m_vm));
        ASSERT_TRUE(waitUntil([&] { return named(u"composerTextArea"_s); }, 20s));
        ASSERT_TRUE(WindowActivation::activate(window, 60s));
        ASSERT_NO_FATAL_FAILURE(typeIntoComposer(*m_vm, u"make a thread"_s));
        ASSERT_TRUE(waitForRunsToEnd());
        ASSERT_TRUE(waitUntil([&] { return !threadID().isEmpty(); }));
    }

    QString threadID() const { return m_vm->conversation()->selectedThreadID(); }

    bool selectorPresented() const { return named(u"composerModelSelector"_s)->property("isPresented").toBool(); }

    // The thread's flag as the metadata file holds it.
    std::optional<bool> storedFlag() const
    {
        const ThreadMetadataStore stored = ThreadMetadataFile::read();
        const auto entry = stored.threads.constFind(threadID());
        return entry == stored.threads.cend() ? std::nullopt : entry->isGauntletEnabled;
    }
};

// The launch control stands in the selector's popover and asks for the activation from its
// relic's centre on screen.
TEST_F(GauntletWindow, LaunchControlAsksFromItsRelicsPlaceOnScreen)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ModelSelection *selection = m_vm->composer()->modelSelection();
    ASSERT_TRUE(selection);
    ASSERT_TRUE(clickWhenStill(u"composerModelSelectorFace"_s));
    ASSERT_TRUE(waitUntil([&] { return selectorPresented() && named(u"gauntletLaunchControl"_s); }));
    auto *anchor = qobject_cast<GauntletSourceAnchor *>(named(u"gauntletSourceAnchor"_s));
    ASSERT_TRUE(anchor);
    QQuickItem *launch = named(u"gauntletLaunchControl"_s);
    const auto relicCentre = [&] { return anchor->mapToGlobal(QPointF(anchor->width() / 2, anchor->height() / 2)); };
    // Once the popover has grown in: centred across the control, at its top, and published.
    const auto controlTop = [&] { return launch->mapToGlobal(QPointF(launch->width() / 2, 0)); };
    ASSERT_TRUE(waitUntil([&] {
        return anchor->hasPoint() && anchor->lastPublishedPoint() == relicCentre()
            && qAbs(relicCentre().x() - controlTop().x()) < 1 && qAbs(relicCentre().y() - controlTop().y() - 52) < 1;
    }));
    shot(u"launch-control"_s);
    QTest::mouseMove(window, launch->mapToScene(QPointF(launch->width() / 2, 40)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return launch->property("hovered").toBool(); }));
    QTest::qWait(400); // for the picture only: it decides nothing
    shot(u"launch-control-hover"_s);

    QSignalSpy launches(selection, &ModelSelection::gauntletLaunchRequested);
    const QPointF expected = anchor->lastPublishedPoint();
    ASSERT_TRUE(clickWhenStill(u"gauntletLaunchControl"_s));
    ASSERT_EQ(launches.count(), 1);
    // The press shrinks the control about its own centre, which can move the relic's by a fraction
    // of a pixel before the click is reported.
    const QPointF launchedFrom = launches.first().first().toPointF();
    EXPECT_LT(QLineF(launchedFrom, expected).length(), 1) << launchedFrom.x() << launchedFrom.y();
    EXPECT_FALSE(selectorPresented());

    // Once the explanation shows, Tab goes round the scene's buttons and stays in it.
    ASSERT_TRUE(waitUntil(
        [&] {
            QQuickItem *use = named(u"gauntletUseButton"_s);
            return use && use->isVisible() && use->isEnabled() && centreWhenStill(u"gauntletUseButton"_s).has_value();
        },
        30s));
    QQuickItem *scene = named(u"gauntletAnimationView"_s);
    ASSERT_TRUE(scene);
    QStringList reached;
    for (int press = 0; press < 6; ++press) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *focused = window->activeFocusItem();
        EXPECT_TRUE(focused && scene->isAncestorOf(focused)) << "Tab left the scene";
        reached.append(focused ? focused->objectName() : QString());
    }
    for (const QString &name : { u"gauntletNotNowButton"_s, u"gauntletUseButton"_s, u"gauntletCloseButton"_s })
        EXPECT_TRUE(reached.contains(name)) << name.toStdString() << " in " << reached.join(u", "_s).toStdString();
    shot(u"explanation-by-keyboard"_s);
    UserDefaults::remove(gauntletLoopKey);
}

// With the thread in Gauntlet mode the selector shows the badge and its popover the showcase; the
// release turns the mode off, in the thread's stored metadata too.
TEST_F(GauntletWindow, ShowcaseReleasesTheMode)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ComposerViewModel &composer = *m_vm->composer();
    EXPECT_EQ(named(u"gauntletSelectedIndicator"_s), nullptr);
    composer.setGauntletEnabled(true);
    ASSERT_TRUE(composer.isGauntletEnabled());
    EXPECT_TRUE(composer.gauntletEnabledContextKeys().contains(u"thread:"_s + threadID()));
    ASSERT_TRUE(waitUntil([&] { return storedFlag() == true; }));
    ASSERT_TRUE(waitUntil([&] { return named(u"gauntletSelectedIndicator"_s) != nullptr; }));

    ASSERT_TRUE(clickWhenStill(u"composerModelSelectorFace"_s));
    ASSERT_TRUE(waitUntil([&] { return named(u"gauntletShowcase"_s) != nullptr; }));
    EXPECT_EQ(named(u"modelWheelPicker"_s), nullptr);
    QTest::qWait(900); // for the picture only: it decides nothing
    shot(u"showcase"_s);

    ASSERT_TRUE(clickWhenStill(u"gauntletReleaseButton"_s));
    EXPECT_TRUE(waitUntil([&] { return !composer.isGauntletEnabled(); }));
    EXPECT_FALSE(composer.gauntletEnabledContextKeys().contains(u"thread:"_s + threadID()));
    EXPECT_TRUE(waitUntil([&] { return !selectorPresented(); }));
    EXPECT_TRUE(waitUntil([&] { return named(u"gauntletSelectedIndicator"_s) == nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return storedFlag() == false; })) << "kept in the thread's metadata";
    UserDefaults::remove(gauntletLoopKey);
}

} // namespace
