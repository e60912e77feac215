#include "app/window_qml_plugins.h"
#include "corpus_fixture.h"
#include "test_window.h"
#include "usage/usage_token_terrain.h"
#include "usage_test_support.h"
#include "viewmodel/usage/usage.h"
#include "viewmodel/usage/usage_dashboard_view_model.h"
#include "viewmodel/usage/usage_view_model.h"
#include "viewmodel/window/main_shell_state.h"
#include "wait_until.h"
#include "web_engine_test_support.h"
#include "window_driver.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// One answer of the fixture history: days before the window's today, tokens and model, project.
struct Answer {
    int daysAgo;
    qint64 input;
    qint64 output;
    const char *model;
    const char *project;
    double inputRate; // the model's published prices, per million tokens
    double outputRate;
};

const QList<Answer> history{
    { 0, 12000, 3000, "claude-sonnet-4-5", "/work/app", 3, 15 },
    { 0, 2000, 500, "claude-opus-4-5", "/work/web", 5, 25 },
    { 1, 40000, 8000, "claude-opus-4-5", "/work/app", 5, 25 },
    { 3, 7000, 1000, "claude-sonnet-4-5", "/work/web", 3, 15 },
    { 9, 90000, 20000, "claude-sonnet-4-5", "/work/app", 3, 15 },
};

// The usage section of the application's window over a fixture history of Claude logs.
class UsageWindow : public testing::Test, protected WindowDriver
{
protected:
    UsageWindow()
        : WindowDriver(u"usage-"_s)
    { }
    ~UsageWindow() override
    {
        closeWindow();
        qunsetenv("CLAUDE_DATA_PATH");
    }

    void SetUp() override
    {
        copyCorpusToHome();
        const QString root = TestEnvironment::scratchHome() + u"/usage-logs/-work-app"_s;
        QDir().mkpath(root);
        qputenv("CLAUDE_DATA_PATH", QFile::encodeName(TestEnvironment::scratchHome() + u"/usage-logs"_s));
        // The window's day is half gone; each answer a few minutes after the start of its day in the
        // machine's zone, so that it stays on its day.
        ports.clock->advance(12h);
        const QDate today = ports.clock->now().toLocalTime().date();
        QFile log(root + u"/session.jsonl"_s);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        for (qsizetype i = 0; i < history.size(); ++i) {
            const Answer &answer = history[i];
            const QDateTime at(today.addDays(-answer.daysAgo), QTime(0, 0));
            const QByteArray stamp = at.addSecs(60 * i).toUTC().toString(Qt::ISODate).toLatin1();
            log.write(assistantLine(stamp, "msg-" + QByteArray::number(i), "req-" + QByteArray::number(i), answer.input,
                          answer.output, 0, 0, answer.model, answer.project)
                + '\n');
        }
    }

    void showUsage()
    {
        auto *state = window->findChild<MainShellState *>(u"mainShellState"_s);
        ASSERT_TRUE(state);
        state->selectSection(MainShellState::Section::Usage);
    }

    QString textOf(const QString &objectName, QQuickItem *from) const
    {
        QQuickItem *item = findItem([&](QQuickItem *candidate) { return candidate->objectName() == objectName; }, from);
        return item ? item->property("text").toString() : QString();
    }

    // Scrolls the page so that the item is at its top, and lets it draw.
    void scrollTo(const QString &objectName)
    {
        QQuickItem *page = named(u"usageDashboard"_s);
        QQuickItem *item = named(objectName);
        if (!page || !item)
            return;
        const qreal y = item->mapToItem(page->property("contentItem").value<QQuickItem *>(), QPointF()).y();
        page->setProperty("contentY", std::max<qreal>(0, y - 40));
        QTest::qWait(300);
    }

    TestPorts ports;
    AppViewModel vm{ ports.services() };
};

} // namespace

// Opening the usage section shows the placeholder until the first refresh, then the page whose
// figures are the history's own sums; a day of the heatmap shows its tooltip on hover.
TEST_F(UsageWindow, TheDashboardShowsTheHistorysSums)
{
    ASSERT_NO_FATAL_FAILURE(open(vm));
    ASSERT_NO_FATAL_FAILURE(showUsage());
    EXPECT_TRUE(named(u"usageDashboardPlaceholder"_s) || named(u"usageDashboardPage"_s));
    if (named(u"usageDashboardPlaceholder"_s)) {
        QTest::qWait(200);
        shot(u"placeholder"_s);
    }
    ASSERT_TRUE(waitUntil([&] { return named(u"usageDashboardPage"_s) && named(u"tokenHeatmapCard"_s); }, 60s));
    // The page ends its fade-in fully shown.
    ASSERT_TRUE(waitUntil([&] { return named(u"usageDashboardPage"_s)->parentItem()->opacity() == 1; }, 5s));

    // The sums, worked out here.
    qint64 tokens = 0, inputs = 0, outputs = 0;
    double cost = 0;
    for (const Answer &answer : history) {
        tokens += answer.input + answer.output;
        inputs += answer.input;
        outputs += answer.output;
        cost += (double(answer.input) * answer.inputRate + double(answer.output) * answer.outputRate) / 1e6;
    }
    const QLocale locale;
    const QString allTracked = textOf(u"tileValue"_s, named(u"costTile_All Tracked"_s));
    EXPECT_TRUE(allTracked.contains(locale.toString(cost, 'f', 2))) << allTracked.toStdString() << " vs " << cost;
    QStringList headline;
    for (QQuickItem *item : { named(u"tokenHeatmapCard"_s) }) {
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *node) {
            if (node->objectName() == u"headlineValue"_s)
                headline.append(node->property("text").toString());
            for (QQuickItem *child : node->childItems())
                collect(child);
        };
        collect(item);
    }
    const auto compact = [&](qint64 n) { return locale.toString(std::round(double(n) / 10) / 100, 'f', 2) + u'K'; };
    EXPECT_EQ(headline, (QStringList{ compact(inputs), compact(outputs), compact(tokens) }));
    EXPECT_EQ(textOf(u"cardTrailing"_s, named(u"costByModelCard"_s)), u"2"_s);
    shot(u"1440-top"_s);

    // Hovering today's cell shows its tooltip.
    QQuickItem *grid = named(u"heatmapGrid"_s);
    ASSERT_TRUE(grid);
    const QList<int> levels = grid->property("levels").value<QList<int>>();
    const qsizetype today = levels.lastIndexOf(4) >= 0 ? levels.lastIndexOf(4) : 0;
    scrollTo(u"tokenHeatmapCard"_s);
    const qreal pitch = grid->property("cellSize").toReal() + grid->property("spacing").toReal();
    const QPointF cell((today / 7) * pitch + pitch / 3, (today % 7) * pitch + pitch / 3);
    QTest::mouseMove(window, grid->mapToScene(cell).toPoint());
    QTest::mouseMove(window, grid->mapToScene(cell + QPointF(1, 1)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return named(u"heatmapTooltip"_s) != nullptr; }, 10s));
    EXPECT_FALSE(textOf(u"tooltipDetail"_s, named(u"heatmapTooltip"_s)).isEmpty());
    // Today's cell is at the right edge: the tooltip stays inside the card.
    QQuickItem *tooltip = named(u"heatmapTooltip"_s);
    QQuickItem *card = named(u"tokenHeatmapCard"_s);
    EXPECT_LE(tooltip->mapToScene(QPointF(tooltip->width(), 0)).x(), card->mapToScene(QPointF(card->width(), 0)).x());
    shot(u"1440-tokens"_s);

    // The token terrain: the history's two projects as peaks, heaviest first, drawn in the page.
    scrollTo(u"tokenTerrainCard"_s);
    QQuickItem *terrain = named(u"tokenTerrainWebView"_s);
    ASSERT_TRUE(terrain);
    ASSERT_TRUE(WebEngineTest::waitFor(terrain, u"!!window.cvTerrain && cvTerrain.frames > 0"_s));
    qint64 app = 0, web = 0;
    for (const Answer &answer : history)
        (QByteArray(answer.project) == "/work/app" ? app : web) += answer.input + answer.output;
    const auto label = [](const QString &title, qint64 total) {
        return title + u" ("_s + UsageTokenTerrain::compactTokenCount(total) + u" Tokens)"_s;
    };
    EXPECT_EQ(WebEngineTest::evaluate(terrain, u"cvTerrain.labels"_s).toStringList(),
        (QStringList{ label(u"app"_s, app), label(u"web"_s, web) }));
    EXPECT_EQ(named(u"tokenTerrainCard"_s)->height(), 334);
    // The engine's frame reaches the window a moment after the page drew it.
    QTest::qWait(1500);
    shot(u"1440-terrain"_s);

    // Drags on the terrain turn its camera, and the page around it stays where it is.
    QQuickItem *dashboard = named(u"usageDashboard"_s);
    const qreal scrolled = dashboard->property("contentY").toReal();
    const QPoint from = terrain->mapToScene(QPointF(terrain->width() / 2, terrain->height() / 2)).toPoint();
    for (int drag = 1; drag <= 2; ++drag) {
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 6; ++step)
            QTest::mouseMove(window, from + QPoint(10 * step, 4 * step));
        QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(60, 24));
        EXPECT_TRUE(WebEngineTest::waitFor(terrain,
            u"Math.abs(cvTerrain.view.yaw - (-0.88 - 0.0085 * 60 * %1)) < 1e-9"
            " && Math.abs(cvTerrain.view.pitch - (0.98 - 0.0065 * 24 * %1)) < 1e-9"_s.arg(drag)))
            << WebEngineTest::evaluate(terrain, u"JSON.stringify(cvTerrain.view)"_s).toString().toStdString();
    }
    EXPECT_EQ(dashboard->property("contentY").toReal(), scrolled);
    scrollTo(u"costTiles"_s);
    shot(u"1440-cost"_s);
    scrollTo(u"sessionsByDayCard"_s);
    shot(u"1440-activity"_s);

    window->resize(1120, 720);
    QTest::qWait(400);
    scrollTo(u"overviewTiles"_s);
    shot(u"1120-top"_s);
    scrollTo(u"tokenTerrainCard"_s);
    QTest::qWait(1500);
    shot(u"1120-terrain"_s);
    scrollTo(u"tokenHeatmapCard"_s);
    shot(u"1120-tokens"_s);
    scrollTo(u"costTiles"_s);
    shot(u"1120-cost"_s);
    scrollTo(u"sessionsByDayCard"_s);
    shot(u"1120-activity"_s);
}

// A figure that changes while the page shows keeps its tile: the new value rolls in over the old
// one on the same item and rests there.
TEST_F(UsageWindow, AChangedFigureRollsToItsNewValueOnTheSameTile)
{
    ASSERT_NO_FATAL_FAILURE(open(vm));
    ASSERT_NO_FATAL_FAILURE(showUsage());
    ASSERT_TRUE(waitUntil([&] { return named(u"usageDashboardPage"_s) && named(u"costTile_All Tracked"_s); }, 60s));
    UsageStatTileModel *tiles = vm.usage()->dashboard()->costTiles();
    const auto allTracked = [&] {
        for (const UsageStatTileModel::Row &row : tiles->rows()) {
            if (row.id == u"All Tracked"_s)
                return row.value;
        }
        return QString();
    };
    const QString before = allTracked();
    QQuickItem *tile = named(u"costTile_All Tracked"_s);
    QQuickItem *figure = findItem([](QQuickItem *item) { return item->objectName() == u"tileValue"_s; }, tile);
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->property("text").toString(), before);
    scrollTo(u"costTiles"_s);

    // One more answer today, read by a fresh refresh once the cost cache is stale.
    QFile log(TestEnvironment::scratchHome() + u"/usage-logs/-work-app/session.jsonl"_s);
    ASSERT_TRUE(log.open(QIODevice::Append));
    const QByteArray stamp = ports.clock->now().toUTC().toString(Qt::ISODate).toLatin1();
    log.write(assistantLine(stamp, "msg-late", "req-late", 300000, 60000, 0, 0, "claude-opus-4-5", "/work/app") + '\n');
    log.close();
    ports.clock->advance(301s);
    vm.usageFeature().requestRefresh(true, true);
    ASSERT_TRUE(waitUntil([&] { return allTracked() != before; }, 60s));

    const QString after = allTracked();
    EXPECT_EQ(named(u"costTile_All Tracked"_s), tile) << "the tile on screen is kept";
    QQuickItem *still = findItem([](QQuickItem *item) { return item->objectName() == u"rollingStill"_s; }, figure);
    ASSERT_TRUE(still);
    ASSERT_TRUE(waitUntil([&] { return !figure->property("rolling").toBool() && still->opacity() == 1; }, 10s));
    EXPECT_EQ(still->property("text").toString(), after);
    shot(u"1440-cost-changed"_s);
}
