#include "qml_test_loader.h"
#include "qt_test_printers.h"
#include "shown_item.h"
#include "ui/effects/motion_preferences.h"
#include "ui/effects/render_capabilities.h"
#include "ui/gauntlet/gauntlet_clock.h"
#include "ui/gauntlet/gauntlet_relic_item.h"
#include "ui/gauntlet/gauntlet_source_anchor.h"
#include "wait_until.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)

using namespace Qt::StringLiterals;

namespace {

QUrl component(const QString &name)
{
    return QUrl(u"qrc:/Corvane/Ui/Gauntlet/"_s + name + u".qml"_s);
}

// Sets plain effects and reduced motion for one test and puts back what was found.
class ViewConditions
{
public:
    ViewConditions(bool plainEffects, bool reduceMotion)
    {
        RenderCapabilities::instance().setUsesPlainEffects(plainEffects);
        MotionPreferences::instance().setReduceMotion(reduceMotion);
    }
    ~ViewConditions()
    {
        RenderCapabilities::instance().setUsesPlainEffects(m_plainEffects);
        MotionPreferences::instance().setReduceMotion(m_reduceMotion);
    }

private:
    const bool m_plainEffects = RenderCapabilities::instance().usesPlainEffects();
    const bool m_reduceMotion = MotionPreferences::instance().reduceMotion();
};

template <typename T> T *findChild(QObject *root, const QString &name = {})
{
    return root->findChild<T *>(name);
}

// How much of an image is drawn at all.
int coveredPixels(const QImage &image)
{
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) > 0 && (image.pixel(x, y) & 0xffffff) != 0 ? 1 : 0;
    return covered;
}

struct ViewCase {
    const char *name;
    const char *file;
    bool plainEffects;
    bool reduceMotion;
};

class Views : public testing::TestWithParam<ViewCase>
{
};

// Each view is made and drawn without a warning, in each of its forms; the relic moves only where
// motion is allowed and effects are not plain.
TEST_P(Views, DrawWithoutWarnings)
{
    const ViewCase &c = GetParam();
    ViewConditions conditions(c.plainEffects, c.reduceMotion);
    QmlTestLoader loader;
    auto object = loader.create(component(QString::fromLatin1(c.file)));
    ASSERT_TRUE(object);
    ShownItem shown(object.get(), QSize(360, 300));
    ASSERT_NE(shown.item, nullptr);
    EXPECT_GT(shown.item->implicitWidth(), 0);
    EXPECT_GT(shown.item->implicitHeight(), 0);
    const QImage frame = shown.window.grabWindow();
    EXPECT_GT(coveredPixels(frame), 100);
    if (auto *relic = findChild<GauntletRelicItem>(object.get())) {
        EXPECT_EQ(relic->isAnimating(), !c.plainEffects && !c.reduceMotion);
        EXPECT_EQ(relic->reduceMotion(), c.plainEffects || c.reduceMotion);
        // Hidden, it draws no frames.
        shown.item->setVisible(false);
        EXPECT_FALSE(relic->isAnimating());
    }
}

INSTANTIATE_TEST_SUITE_P(Gauntlet, Views,
    testing::Values(ViewCase{ "Relic", "GauntletRelicDisplay", false, false },
        ViewCase{ "RelicStill", "GauntletRelicDisplay", false, true },
        ViewCase{ "RelicPlain", "GauntletRelicDisplay", true, false },
        ViewCase{ "Indicator", "GauntletSelectedIndicator", false, false },
        ViewCase{ "LaunchControl", "GauntletLaunchControl", false, false },
        ViewCase{ "LaunchControlStill", "GauntletLaunchControl", false, true },
        ViewCase{ "LaunchControlPlain", "GauntletLaunchControl", true, false },
        ViewCase{ "Showcase", "GauntletShowcase", false, false },
        ViewCase{ "ShowcaseStill", "GauntletShowcase", false, true },
        ViewCase{ "ShowcasePlain", "GauntletShowcase", true, false }),
    [](const auto &info) { return std::string(info.param.name); });

// The relic's two looks and two drawings differ where they should: the closed gauntlet is another
// picture, and emphasis lifts it.
TEST(GauntletRelicDisplay, ClosedAndEmphasized_ChangeWhatIsDrawn)
{
    ViewConditions conditions(false, true);
    QmlTestLoader loader;
    auto object = loader.create(component(u"GauntletRelicDisplay"_s));
    ASSERT_TRUE(object);
    ShownItem shown(object.get(), QSize(200, 220));
    shown.item->setPosition(QPointF(60, 60));
    const QImage open = shown.window.grabWindow();
    object->setProperty("isClosed", true);
    const QImage closed = shown.window.grabWindow();
    object->setProperty("isEmphasized", true);
    const QImage lifted = shown.window.grabWindow();
    EXPECT_NE(open, closed);
    EXPECT_NE(closed, lifted);
    auto *relic = findChild<GauntletRelicItem>(object.get());
    ASSERT_NE(relic, nullptr);
    EXPECT_DOUBLE_EQ(relic->emphasis(), 1);
    EXPECT_DOUBLE_EQ(relic->layersAt(0).relicCenterY, -1);
}

TEST(GauntletLaunchControl, Click_ReportsTheRelicsCentreOnScreen)
{
    ViewConditions conditions(false, true);
    QmlTestLoader loader;
    auto object = loader.create(component(u"GauntletLaunchControl"_s));
    ASSERT_TRUE(object);
    ShownItem shown(object.get(), QSize(360, 200));
    shown.window.setPosition(140, 90);
    shown.item->setWidth(316);
    shown.item->setX(22);
    auto *anchor = findChild<GauntletSourceAnchor>(object.get());
    ASSERT_NE(anchor, nullptr);
    ASSERT_TRUE(waitUntil([&] { return anchor->hasPoint(); }));
    const QPointF centre = anchor->mapToGlobal(QPointF(anchor->width() / 2, anchor->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return anchor->lastPublishedPoint() == centre; }));
    // The relic's square is centred across the row, at its top.
    EXPECT_NEAR(centre.x(), shown.window.x() + 22 + 316 / 2.0, 1.0);
    EXPECT_NEAR(centre.y(), shown.window.y() + 104 / 2.0, 1.0);

    QSignalSpy launched(object.get(), SIGNAL(launched(QPointF)));
    // A click in the empty part of the row, beside the relic and the caption, counts too.
    QTest::mouseClick(&shown.window, Qt::LeftButton, {}, QPoint(30, 150));
    ASSERT_EQ(launched.count(), 1);
    EXPECT_EQ(launched.first().first().toPointF(), centre);
}

TEST(GauntletLaunchControl, Hover_StartsTheOneShotFlareUnlessMotionIsReduced)
{
    for (const bool reduceMotion : { false, true }) {
        SCOPED_TRACE(reduceMotion);
        ViewConditions conditions(false, reduceMotion);
        QmlTestLoader loader;
        auto object = loader.create(component(u"GauntletLaunchControl"_s));
        ASSERT_TRUE(object);
        ShownItem shown(object.get(), QSize(360, 200));
        QTest::mouseMove(&shown.window, QPoint(180, 60));
        ASSERT_TRUE(waitUntil([&] { return object->property("hovered").toBool(); }));
        EXPECT_EQ(std::isnan(object->property("hoverFlareStart").toDouble()), reduceMotion);
        auto *relic = findChild<GauntletRelicItem>(object.get());
        ASSERT_TRUE(waitUntil([&] { return relic->emphasis() == 1; }));
        QTest::mouseMove(&shown.window, QPoint(180, 195));
        QTest::mouseMove(&shown.window, QPoint(-10, -10));
        ASSERT_TRUE(waitUntil([&] { return relic->emphasis() == 0; }));
    }
}

TEST(GauntletShowcase, Release_IsReportedOnceAndHoverBrightensTheCapsule)
{
    ViewConditions conditions(false, true);
    QmlTestLoader loader;
    auto object = loader.create(component(u"GauntletShowcase"_s));
    ASSERT_TRUE(object);
    ShownItem shown(object.get(), QSize(320, 260));
    shown.item->setWidth(320);
    // Under reduced motion the entrance plays no flare.
    EXPECT_TRUE(std::isnan(object->property("entranceFlareStart").toDouble()));
    auto *button = findChild<QQuickItem>(object.get(), u"gauntletReleaseButton"_s);
    ASSERT_NE(button, nullptr);
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    const QImage before = shown.window.grabWindow().copy(QRect(centre - QPoint(40, 12), QSize(80, 24)));
    QTest::mouseMove(&shown.window, centre);
    ASSERT_TRUE(waitUntil([&] { return button->property("hovered").toBool(); }));
    const QImage hovered = shown.window.grabWindow().copy(QRect(centre - QPoint(40, 12), QSize(80, 24)));
    EXPECT_NE(before, hovered);

    QSignalSpy released(object.get(), SIGNAL(released()));
    QTest::mouseClick(&shown.window, Qt::LeftButton, {}, centre);
    EXPECT_EQ(released.count(), 1);
}

TEST(GauntletShowcase, Entrance_PlaysTheFlareEachTimeItComesOnScreen)
{
    ViewConditions conditions(false, false);
    QmlTestLoader loader;
    auto object = loader.create(component(u"GauntletShowcase"_s));
    ASSERT_TRUE(object);
    ShownItem shown(object.get(), QSize(320, 260));
    const double first = object->property("entranceFlareStart").toDouble();
    EXPECT_FALSE(std::isnan(first));
    shown.item->setVisible(false);
    // Back on screen at a later moment of the chrome's clock.
    ASSERT_TRUE(waitUntil([&] { return GauntletClock::instance().now() > first; }));
    shown.item->setVisible(true);
    EXPECT_GT(object->property("entranceFlareStart").toDouble(), first);
}

// The anchor publishes its centre once it is in a window, again only when that moved.
TEST(GauntletSourceAnchor, PublishesOnlyPointsThatMoved)
{
    GauntletSourceAnchor anchor;
    QSignalSpy moved(&anchor, &GauntletSourceAnchor::moved);
    anchor.setSize(QSizeF(40, 40));
    anchor.setPosition(QPointF(10, 20));
    // Laid out before it has a window: nothing to publish.
    EXPECT_EQ(moved.count(), 0);
    EXPECT_FALSE(anchor.hasPoint());

    QQuickWindow window;
    window.resize(200, 200);
    window.setPosition(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    anchor.setParentItem(window.contentItem());
    ASSERT_TRUE(waitUntil([&] { return anchor.hasPoint(); }));
    const QPointF first = anchor.mapToGlobal(QPointF(20, 20));
    ASSERT_TRUE(waitUntil([&] { return anchor.lastPublishedPoint() == first; }));
    const qsizetype published = moved.count();

    // A layout that leaves the centre where it was publishes nothing new.
    anchor.setSize(QSizeF(40, 40));
    anchor.publish();
    window.grabWindow();
    EXPECT_EQ(moved.count(), published);

    anchor.setPosition(QPointF(50, 20));
    EXPECT_EQ(moved.count(), published + 1);
    EXPECT_EQ(moved.last().first().toPointF(), first + QPointF(40, 0));
    EXPECT_EQ(anchor.pointOrPointer(), first + QPointF(40, 0));
    anchor.setParentItem(nullptr);
}

} // namespace
