#include "model/provider_usage_summary.h"
#include "qml_test_loader.h"
#include "qt_test_printers.h"
#include "shown_item.h"
#include "ui/effects/motion_preferences.h"
#include "ui/usage/usage_ring_arc.h"
#include "ui/usage/usage_ring_palette.h"
#include "ui/usage/usage_ring_sweep.h"
#include "ui/usage/usage_rolling_text.h"
#include "ui/usage/usage_view_geometry.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_Ui_EffectsPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_Ui_UsagePlugin)

using namespace Qt::StringLiterals;
using namespace UsageViewGeometry;

namespace {

TEST(UsageViewGeometry, RingsNestWithAGapAndStaggeredEntrances)
{
    EXPECT_EQ(ringLineWidth(0), 8.5);
    EXPECT_EQ(ringLineWidth(1), 8.5);
    EXPECT_EQ(ringLineWidth(2), 7.0);
    EXPECT_EQ(ringSide(42, 0, 8.5), 40);
    EXPECT_EQ(ringSide(42, 0, 7) - ringSide(42, 1, 7), 16.5);
    EXPECT_DOUBLE_EQ(entranceDelay(1) - entranceDelay(0), 0.07);
}

TEST(UsageViewGeometry, ArcAndDotsShowByProgress)
{
    EXPECT_FALSE(drawsArc(0.001));
    EXPECT_TRUE(drawsArc(0.03));
    EXPECT_FALSE(drawsEndDot(0.03));
    EXPECT_TRUE(drawsEndDot(0.5));
    EXPECT_EQ(clampedProgress(1.7), 1);
    EXPECT_EQ(clampedProgress(-0.2), 0);
    const QPointF sixOClock = endDotOffset(0.5, 10);
    EXPECT_NEAR(sixOClock.x(), 0, 1e-9);
    EXPECT_NEAR(sixOClock.y(), 10, 1e-9);
    const QPointF shadowAtThree = endDotShadowOffset(0.25, 10); // heading down, clockwise
    EXPECT_NEAR(shadowAtThree.x(), 0, 1e-9);
    EXPECT_NEAR(shadowAtThree.y(), 3.2, 1e-9);
    EXPECT_EQ(barFillWidth(200, 0.001), 4);
    EXPECT_EQ(barFillWidth(200, 0), 0);
    EXPECT_EQ(barFillWidth(200, 0.5), 100);
    EXPECT_NEAR(glyphSide(AIProvider::Codex, 7), 0.84 * 7 / 0.496, 1e-9);
}

// A usage bar's fill and glow: an explicit gradient wins when it has a colour; otherwise the tint
// or, without one, the primary colour at 0.75 gives three stops and the glow.
TEST(UsageViewGeometry, BarColorsComeFromTheGradientElseTheTintElseThePrimaryColour)
{
    const QColor primary(Qt::white);
    const QColor red(Qt::red);
    struct Case {
        const char *name;
        std::optional<QColor> tint;
        QList<QColor> gradient;
        QList<QColor> fillRgbs;
        QList<double> fillAlphas;
        QColor glowRgb;
        double glowAlpha;
    };
    const QList<Case> cases = {
        { "neither", std::nullopt, {}, { primary, primary, primary }, { 0.54, 0.75, 0.66 }, primary, 0.225 },
        { "an empty gradient is absent", red, {}, { red, red, red }, { 0.72, 1, 0.88 }, red, 0.3 },
        { "one colour", red, { QColor(Qt::blue) }, { QColor(Qt::blue) }, { 1 }, QColor(Qt::blue), 0.28 },
        { "two colours", std::nullopt, { red, QColor(Qt::green) }, { red, QColor(Qt::green) }, { 1, 1 },
            QColor(Qt::green), 0.28 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QColor> fill = barFillColors(c.tint, c.gradient, primary);
        ASSERT_EQ(fill.size(), c.fillRgbs.size());
        for (qsizetype i = 0; i < fill.size(); ++i) {
            EXPECT_EQ(fill[i].rgb(), c.fillRgbs[i].rgb());
            EXPECT_NEAR(fill[i].alphaF(), c.fillAlphas[i], 2e-3);
        }
        const QColor glow = barGlowColor(c.tint, c.gradient, primary);
        EXPECT_EQ(glow.rgb(), c.glowRgb.rgb());
        EXPECT_NEAR(glow.alphaF(), c.glowAlpha, 1e-3);
    }
    // The fill's three stops spread an explicit gradient evenly along the bar.
    const QList<QColor> stops = { QColor(0, 0, 0), QColor(200, 100, 0) };
    EXPECT_EQ(barFillColorAt(stops, 0), QColor(0, 0, 0));
    EXPECT_EQ(barFillColorAt(stops, 0.5).rgb(), QColor(100, 50, 0).rgb());
    EXPECT_EQ(barFillColorAt(stops, 1).rgb(), QColor(200, 100, 0).rgb());
}

TEST(UsageViewGeometry, HeaderTakesTheFirstArrangementThatFits)
{
    // Chips 100, 120 and 80 wide: a row of 316; a sentence of 300 needs 664 on one row.
    const QList<double> chips{ 100, 120, 80 };
    struct Case {
        double sentence;
        double available;
        int arrangement;
    };
    for (const auto &[sentence, available, arrangement] : {
             Case{ 300, 664, 0 }, Case{ 300, 663, 1 }, Case{ 300, 316, 1 }, Case{ 300, 315, 2 }, Case{ 100, 316, 1 },
             Case{ 100, 315, 2 }, Case{ 100, 120, 2 }, Case{ 500, 400, 2 }, // nothing fits: the last
         })
        EXPECT_EQ(usageHeaderArrangement(sentence, chips, available), arrangement) << sentence << " in " << available;
    EXPECT_EQ(usageHeaderArrangement(300, {}, 348), 0);
}

TEST(UsageViewGeometry, ResetPhrases)
{
    const QDateTime now(QDate(2025, 3, 5), QTime(12, 0), Qt::UTC); // a Wednesday
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QTimeZone utc = QTimeZone::utc();
    const auto text = [&](qint64 seconds) { return usageResetText(now.addSecs(seconds), now, english, utc); };
    EXPECT_EQ(text(-100), u"resets now"_s);
    EXPECT_EQ(text(30), u"resets now"_s);
    EXPECT_EQ(text(61), u"resets in 1m"_s);
    EXPECT_EQ(text(42 * 60 + 59), u"resets in 42m"_s);
    EXPECT_EQ(text(5400), u"resets in 1h 30m"_s);
    EXPECT_EQ(text(3 * 3600 + 5 * 60), u"resets in 3h 5m"_s);
    // Beyond a day: the weekday and the time, in the locale's twelve- or 24-hour manner.
    EXPECT_EQ(text(172'800 + 3 * 3600), u"resets Fri 3:00 PM"_s);
    EXPECT_EQ(
        usageResetText(now.addSecs(172'800 + 3 * 3600), now, QLocale(QLocale::German), QTimeZone("Europe/Berlin")),
        u"resets Fr. 16:00"_s);
}

// A change of a figure rolls only the characters that differ; the shared start and end stand
// still, and the differing middle is aligned at its end so that digits keep their places.
TEST(UsageRollingText, RollsTheCharactersThatDiffer)
{
    using UsageRollingText::Column;
    struct Case {
        const char *name;
        QString from;
        QString to;
        QList<Column> columns;
    };
    const QList<Case> cases = {
        { "unchanged", u"42%"_s, u"42%"_s, { { u"42%"_s, u"42%"_s } } },
        { "one digit", u"62% left"_s, u"61% left"_s,
            { { u"6"_s, u"6"_s }, { u"2"_s, u"1"_s }, { u"% left"_s, u"% left"_s } } },
        { "a digit more, the point stays", u"$9.99"_s, u"$10.01"_s,
            { { u"$"_s, u"$"_s }, { QString(), u"1"_s }, { u"9"_s, u"0"_s }, { u"."_s, u"."_s }, { u"9"_s, u"0"_s },
                { u"9"_s, u"1"_s } } },
        { "a digit less", u"100%"_s, u"99%"_s,
            { { u"1"_s, QString() }, { u"0"_s, u"9"_s }, { u"0"_s, u"9"_s }, { u"%"_s, u"%"_s } } },
        { "a countdown", u"Resets in 2h 13m"_s, u"Resets in 2h 12m"_s,
            { { u"Resets in 2h 1"_s, u"Resets in 2h 1"_s }, { u"3"_s, u"2"_s }, { u"m"_s, u"m"_s } } },
        { "from nothing", QString(), u"12"_s, { { QString(), u"1"_s }, { QString(), u"2"_s } } },
        { "to nothing", u"7"_s, QString(), { { u"7"_s, QString() } } },
        { "nothing", QString(), QString(), {} },
        // A character as a person sees it is one column: the flag and the accented e stay whole.
        { "graphemes", u"\U0001F1E9\U0001F1EA 1"_s, u"\U0001F1EB\U0001F1F7 2"_s,
            { { u"\U0001F1E9\U0001F1EA"_s, u"\U0001F1EB\U0001F1F7"_s }, { u" "_s, u" "_s }, { u"1"_s, u"2"_s } } },
        { "combining marks", u"e\u0301 5"_s, u"e\u0301 6"_s, { { u"e\u0301 "_s, u"e\u0301 "_s }, { u"5"_s, u"6"_s } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Column> columns = UsageRollingText::columns(c.from, c.to);
        EXPECT_EQ(columns, c.columns);
        // Read across, the columns are the old text before the change and the new one after it.
        QString before, after;
        for (const Column &column : columns) {
            before += column.from;
            after += column.to;
        }
        EXPECT_EQ(before, c.from);
        EXPECT_EQ(after, c.to);
    }
    // Rolling up a line while fading; under reduced motion a quicker cross-fade in place.
    EXPECT_EQ(UsageRollingText::motion(false).travel, 1);
    EXPECT_EQ(UsageRollingText::motion(true).travel, 0);
    EXPECT_LT(UsageRollingText::motion(true).durationMsecs, UsageRollingText::motion(false).durationMsecs);
}

// The arc drawn into an image of 40 × 40 with a line of 8.
QImage arcImage(double progress)
{
    UsageRingArc arc;
    arc.setSize(QSizeF(40, 40));
    arc.setLineWidth(8);
    arc.setStartColor(Qt::red);
    arc.setEndColor(Qt::blue);
    arc.setProgress(progress);
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    arc.paint(&painter);
    return image;
}

TEST(UsageRingArc, DrawsFromTwelveOClockClockwise)
{
    const QImage nothing = arcImage(0.001);
    EXPECT_EQ(nothing, [] {
        QImage blank(40, 40, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        return blank;
    }());

    const QImage half = arcImage(0.5);
    EXPECT_GT(qAlpha(half.pixel(20, 4)), 200); // the start at twelve o'clock
    EXPECT_GT(qAlpha(half.pixel(36, 20)), 200); // three o'clock, on the way
    EXPECT_GT(qAlpha(half.pixel(20, 36)), 200); // the end dot at six o'clock
    EXPECT_EQ(qAlpha(half.pixel(4, 20)), 0); // nine o'clock: not reached
    EXPECT_EQ(qAlpha(half.pixel(20, 20)), 0); // nothing inside the band
    EXPECT_GT(qRed(half.pixel(20, 4)), qBlue(half.pixel(20, 4))); // start colour at the start
    EXPECT_GT(qBlue(half.pixel(20, 36)), qRed(half.pixel(20, 36))); // end colour at the end

    EXPECT_EQ(arcImage(1.5), arcImage(1));
}

TEST(UsageRingSweep, EntranceWaitsThenSweepsUnlessSomethingChanged)
{
    UsageRingSweep sweep;
    QSignalSpy jumps(&sweep, &UsageRingSweep::jump);
    QSignalSpy sweeps(&sweep, &UsageRingSweep::sweep);
    sweep.setHasFraction(true);
    sweep.setFraction(0.6);
    sweep.setEntranceDelay(60); // never elapses on its own during the test
    sweep.appear();
    ASSERT_EQ(jumps.size(), 1);
    EXPECT_EQ(jumps.takeFirst().at(0).toDouble(), 0);
    const int entrance = sweep.generation();
    sweep.entranceElapsed(entrance);
    ASSERT_EQ(sweeps.size(), 1);
    EXPECT_EQ(sweeps.takeFirst(), (QVariantList{ 0.6, UsageRingSweep::entranceMsecs }));

    // A change during the wait goes straight to the new value, and the wait is void.
    sweep.appear();
    const int waiting = sweep.generation();
    sweep.setFraction(0.2);
    ASSERT_EQ(sweeps.size(), 1);
    EXPECT_EQ(sweeps.takeFirst(), (QVariantList{ 0.2, UsageRingSweep::changeMsecs }));
    sweep.entranceElapsed(waiting);
    EXPECT_TRUE(sweeps.isEmpty());

    // Loading again: back to an empty ring.
    sweep.setHasFraction(false);
    EXPECT_EQ(sweeps.takeFirst(), (QVariantList{ 0.0, UsageRingSweep::changeMsecs }));
    sweep.disappear();
    sweep.entranceElapsed(sweep.generation() - 1);
    EXPECT_TRUE(sweeps.isEmpty());
}

TEST(UsageRingSweep, ReducedMotionShowsEveryValueAtOnce)
{
    UsageRingSweep sweep;
    QSignalSpy jumps(&sweep, &UsageRingSweep::jump);
    QSignalSpy sweeps(&sweep, &UsageRingSweep::sweep);
    sweep.setReduceMotion(true);
    sweep.setHasFraction(true);
    sweep.setFraction(0.4);
    sweep.appear();
    sweep.setFraction(0.9);
    EXPECT_EQ(jumps.size(), 3); // 0, then 0.4 at once, then 0.9
    EXPECT_EQ(jumps.last().at(0).toDouble(), 0.9);
    EXPECT_TRUE(sweeps.isEmpty());
}

// The now the cards are shown at.
const QDateTime shownAt(QDate(2031, 5, 14), QTime(9, 0), Qt::UTC);

ProviderUsageSummary summaryWith(bool claude, bool codex, bool loading = false)
{
    ClaudeSessionUsage claudeUsage;
    claudeUsage.sessionPercentUsed = 30;
    claudeUsage.weeklyPercentUsed = 60;
    claudeUsage.sessionEndTime = shownAt.addSecs(5400);
    CodexRateLimitUsage codexUsage{ CodexRateLimitWindow{ 20, 300, std::nullopt }, std::nullopt, {}, {} };
    return ProviderUsage::makeSummary({ claude ? std::optional(claudeUsage) : std::nullopt,
        codex ? std::optional(codexUsage) : std::nullopt, loading, false, true });
}

QQuickItem *child(QObject *root, const char *name)
{
    return root->findChild<QQuickItem *>(QString::fromLatin1(name));
}

TEST(UsageViews, RingsShowTheVisibleProvidersNested)
{
    QmlTestLoader loader;
    const auto none = loader.create(QUrl(u"qrc:/Corvane/Ui/Usage/ProviderUsageRings.qml"_s),
        { { u"summary"_s, QVariant::fromValue(summaryWith(false, false)) } });
    ASSERT_TRUE(none);
    auto *noneItem = qobject_cast<QQuickItem *>(none.get());
    EXPECT_EQ(noneItem->implicitWidth(), 42); // keeps its square
    EXPECT_FALSE(child(none.get(), "claudeRing")->isVisible());
    EXPECT_FALSE(child(none.get(), "codexRing")->isVisible());

    const auto both = loader.create(QUrl(u"qrc:/Corvane/Ui/Usage/ProviderUsageRings.qml"_s),
        { { u"summary"_s, QVariant::fromValue(summaryWith(true, true)) } });
    ASSERT_TRUE(both);
    const ShownItem shown(both.get(), QSize(42, 42));
    auto *claudeRing = child(both.get(), "claudeRing");
    auto *codexRing = child(both.get(), "codexRing");
    ASSERT_TRUE(claudeRing->isVisible() && codexRing->isVisible());
    EXPECT_EQ(claudeRing->width() - codexRing->width(), 16.5);
    EXPECT_EQ(claudeRing->property("lineWidth").toDouble(), 7.0);
    EXPECT_DOUBLE_EQ(claudeRing->property("fraction").toDouble(), 0.4);
    EXPECT_DOUBLE_EQ(codexRing->property("entranceDelay").toDouble(), 0.07);

    const auto codexOnly = loader.create(QUrl(u"qrc:/Corvane/Ui/Usage/ProviderUsageRings.qml"_s),
        { { u"summary"_s, QVariant::fromValue(summaryWith(false, true)) } });
    auto *alone = child(codexOnly.get(), "codexRing");
    ASSERT_TRUE(alone->isVisible());
    EXPECT_EQ(alone->width(), 40);
    EXPECT_EQ(alone->property("lineWidth").toDouble(), 8.5);
}

// The texts a card shows, in the order of its items.
void collectTexts(QQuickItem *item, QStringList &found)
{
    if (!item->isVisible())
        return;
    if (item->inherits("QQuickText"))
        found.append(item->property("text").toString());
    for (QQuickItem *child : item->childItems())
        collectTexts(child, found);
}

QStringList texts(QObject *root)
{
    QStringList found;
    collectTexts(qobject_cast<QQuickItem *>(root), found);
    return found;
}

TEST(UsageViews, HoverCardListsEachProvidersWindows)
{
    QmlTestLoader loader;
    const QUrl card(u"qrc:/Corvane/Ui/Usage/ProviderUsageHoverCard.qml"_s);
    const auto empty = loader.create(
        card, { { u"summary"_s, QVariant::fromValue(summaryWith(false, false)) }, { u"now"_s, shownAt } });
    ASSERT_TRUE(empty);
    const ShownItem shownEmpty(empty.get(), QSize(248, 200));
    EXPECT_EQ(texts(empty.get()), (QStringList{ u"Usage limits unavailable"_s, u"Click for the full dashboard"_s }));

    const auto loading = loader.create(
        card, { { u"summary"_s, QVariant::fromValue(summaryWith(false, false, true)) }, { u"now"_s, shownAt } });
    const ShownItem shownLoading(loading.get(), QSize(248, 200));
    EXPECT_EQ(texts(loading.get()),
        (QStringList{
            u"Claude"_s, u"Loading\u2026"_s, u"Codex"_s, u"Loading\u2026"_s, u"Click for the full dashboard"_s }));

    const auto full = loader.create(
        card, { { u"summary"_s, QVariant::fromValue(summaryWith(true, true)) }, { u"now"_s, shownAt } });
    const ShownItem shownFull(full.get(), QSize(248, 300));
    const QStringList shownTexts = texts(full.get());
    EXPECT_TRUE(shownTexts.contains(u"40% left"_s)) << shownTexts.join(u" | ").toStdString();
    EXPECT_TRUE(shownTexts.contains(u"5-hour"_s));
    EXPECT_TRUE(shownTexts.contains(u"70% \u00b7 resets in 1h 30m"_s)) << shownTexts.join(u" | ").toStdString();
    EXPECT_TRUE(shownTexts.contains(u"80% left"_s));
}

TEST(UsageViews, BarKeepsASliverOfWhatIsLeft)
{
    QmlTestLoader loader;
    const QVariant palette = QVariant::fromValue(UsageRingPalette::forProvider(AIProvider::Claude));
    const QUrl bar(u"qrc:/Corvane/Ui/Usage/UsageWindowBar.qml"_s);
    const auto sliver
        = loader.create(bar, { { u"ringPalette"_s, palette }, { u"fraction"_s, 0.001 }, { u"width"_s, 200 } });
    ASSERT_TRUE(sliver);
    EXPECT_EQ(child(sliver.get(), "usageBarFill")->width(), 4);
    const auto empty
        = loader.create(bar, { { u"ringPalette"_s, palette }, { u"fraction"_s, 0.0 }, { u"width"_s, 200 } });
    EXPECT_FALSE(child(empty.get(), "usageBarFill")->isVisible());
}

// The texts of the columns a rolling figure shows now: "from>to" for a rolling one.
QStringList shownColumns(QQuickItem *rolling)
{
    QStringList shown;
    for (QQuickItem *row : rolling->childItems()) {
        if (!row->inherits("QQuickRow"))
            continue;
        for (QQuickItem *column : row->childItems()) {
            const QList<QQuickItem *> texts = column->childItems();
            if (texts.size() == 2)
                shown.append(texts[0]->isVisible()
                        ? texts[0]->property("text").toString() + u'>' + texts[1]->property("text").toString()
                        : texts[1]->property("text").toString());
        }
    }
    return shown;
}

// A changed figure rolls its changed characters, then rests on the new text; the first text and a
// change while hidden show at once. Under reduced motion the characters only fade.
TEST(UsageViews, RollingTextRollsAChangeAndRestsOnTheNewValue)
{
    QmlTestLoader loader;
    const auto made = loader.createFromData(
        "import QtQuick\nimport Corvane.Ui.Usage\nUsageRollingText { text: \"62% left\"; font.pixelSize: 13 }");
    ASSERT_TRUE(made);
    auto *rolling = qobject_cast<QQuickItem *>(made.get());
    EXPECT_FALSE(rolling->property("rolling").toBool());
    const ShownItem shown(made.get(), QSize(120, 30));
    rolling->setSize(QSizeF(120, 30));
    auto *still = child(made.get(), "rollingStill");
    ASSERT_TRUE(still);

    rolling->setProperty("text", u"61% left"_s);
    ASSERT_TRUE(rolling->property("rolling").toBool());
    EXPECT_EQ(shownColumns(rolling), (QStringList{ u"6"_s, u"2>1"_s, u"% left"_s }));
    EXPECT_EQ(still->opacity(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rolling->property("rolling").toBool(); }, 5000));
    EXPECT_EQ(still->property("text").toString(), u"61% left"_s);
    EXPECT_EQ(still->opacity(), 1);

    MotionPreferences::instance().setReduceMotion(true);
    rolling->setProperty("text", u"60% left"_s);
    ASSERT_TRUE(rolling->property("rolling").toBool());
    EXPECT_EQ(rolling->property("motion").toMap().value(u"travel"_s).toDouble(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rolling->property("rolling").toBool(); }, 5000));
    EXPECT_EQ(still->property("text").toString(), u"60% left"_s);
    MotionPreferences::instance().setReduceMotion(false);

    rolling->setVisible(false);
    rolling->setProperty("text", u"59% left"_s);
    EXPECT_FALSE(rolling->property("rolling").toBool());
    EXPECT_EQ(still->property("text").toString(), u"59% left"_s);
}

} // namespace
