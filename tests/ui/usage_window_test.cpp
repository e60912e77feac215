#include "agents/cli/provider_account_environment.h"
#include "app/window_qml_plugins.h"
#include "corpus_fixture.h"
#include "test_window.h"
#include "usage/usage_dashboard_figures.h"
#include "usage/usage_token_heatmap.h"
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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>
#include <limits>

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
        // The window's day is half gone.
        ports.clock->advance(12h);
        writeHistory();
    }

    // The fixture history, in a logs folder the reader searches alone.
    virtual void writeHistory()
    {
        copyCorpusToHome();
        QByteArray lines;
        for (qsizetype i = 0; i < history.size(); ++i) {
            const Answer &answer = history[i];
            lines
                += assistantLine(stampOn(answer.daysAgo, i), "msg-" + QByteArray::number(i),
                       "req-" + QByteArray::number(i), answer.input, answer.output, 0, 0, answer.model, answer.project)
                + '\n';
        }
        writeLogs(u"-work-app/session.jsonl"_s, lines);
    }

    // Writes a log under the logs folder and makes it the only one the reader searches.
    static void writeLogs(const QString &relativePath, const QByteArray &lines)
    {
        qputenv("CLAUDE_DATA_PATH", QFile::encodeName(TestEnvironment::scratchHome() + u"/usage-logs"_s));
        TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/usage-logs/"_s + relativePath, lines);
    }

    // A moment `minute` minutes after the start of the day `daysAgo` days before the window's today
    // in the machine's zone, so that it stays on its day.
    QByteArray stampOn(int daysAgo, qsizetype minute) const
    {
        const QDate today = ports.clock->now().toLocalTime().date();
        const QDateTime at(today.addDays(-daysAgo), QTime(0, 0));
        return at.addSecs(60 * minute).toUTC().toString(Qt::ISODateWithMs).toLatin1();
    }

    // Waits for the loaded page, its refresh ended and its fade-in over.
    void waitForPage()
    {
        ASSERT_TRUE(
            waitUntil([&] { return named(u"usageDashboardPage"_s) && !vm.usage()->isRefreshingUsageData(); }, 60s));
        ASSERT_TRUE(waitUntil([&] { return named(u"usageDashboardPage"_s)->parentItem()->opacity() == 1; }, 5s));
        ASSERT_TRUE(waitUntil([&] { return !named(u"usagePlaceholderStill"_s); }, 5s));
    }

    // The texts of every visible item named `objectName` below `from`, in the item tree's order.
    QStringList textsOf(const QString &objectName, QQuickItem *from) const
    {
        QStringList texts;
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *node) {
            if (!node->isVisible())
                return;
            if (node->objectName() == objectName)
                texts.append(node->property("text").toString());
            for (QQuickItem *child : node->childItems())
                collect(child);
        };
        if (from)
            collect(from);
        return texts;
    }

    // Every text the page shows.
    QStringList pageTexts() const
    {
        QStringList texts;
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *node) {
            if (!node->isVisible())
                return;
            const QVariant text = node->property("text");
            if (text.isValid() && !text.toString().isEmpty())
                texts.append(text.toString());
            for (QQuickItem *child : node->childItems())
                collect(child);
        };
        if (QQuickItem *page = named(u"usageDashboardPage"_s))
            collect(page);
        return texts;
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
        QTest::qWait(300); // for the picture only: it decides nothing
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
        QTest::qWait(200); // for the picture only: it decides nothing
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
    const QStringList headline = textsOf(u"headlineValue"_s, named(u"tokenHeatmapCard"_s));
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
    QTest::qWait(1500); // for the picture only: it decides nothing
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
    // Each hour's label stands under its own bar: 12a, 6a, 12p and 6p under hours 0, 6, 12 and 18.
    QQuickItem *hours = named(u"sessionsByHourCard"_s);
    QQuickItem *chart = findItem([](QQuickItem *item) { return item->objectName() == u"chart"_s; }, hours);
    ASSERT_TRUE(chart);
    QList<QQuickItem *> labels;
    findItem(
        [&](QQuickItem *item) {
            if (item->objectName() == u"axisLabel"_s)
                labels.append(item);
            return false;
        },
        hours);
    ASSERT_EQ(labels.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const qreal barCentre = chart->mapToScene(QPointF(chart->property("columnWidth").toReal() / 2, 0)).x()
            + 6 * i * (chart->property("columnWidth").toReal() + 3);
        const qreal left = labels[i]->mapToScene(QPointF()).x();
        EXPECT_LE(left, barCentre) << labels[i]->property("text").toString().toStdString();
        EXPECT_GE(left + labels[i]->width(), barCentre) << labels[i]->property("text").toString().toStdString();
    }
    shot(u"1440-activity"_s);

    window->resize(1120, 720);
    QTest::qWait(400); // for the picture only: it decides nothing
    scrollTo(u"overviewTiles"_s);
    shot(u"1120-top"_s);
    scrollTo(u"tokenTerrainCard"_s);
    QTest::qWait(1500); // for the picture only: it decides nothing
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

namespace {

// A history as several released CLIs wrote it: each answer a line per content block with growing
// output counts (or equal copies), and a side question whose transcript replays two of the parent's
// answers under new request ids before an answer of its own.
class StreamedHistoryWindow : public UsageWindow
{
protected:
    struct Copy {
        int daysAgo;
        const char *messageId;
        const char *requestId;
        qint64 input, output, cacheCreation, cacheRead;
    };

    void writeHistory() override
    {
        const auto lines = [&](const QList<Copy> &copies, bool sidechain) {
            QByteArray text;
            for (qsizetype i = 0; i < copies.size(); ++i) {
                const Copy &c = copies[i];
                QByteArray line = assistantLine(
                    stampOn(c.daysAgo, i), c.messageId, c.requestId, c.input, c.output, c.cacheCreation, c.cacheRead);
                if (sidechain)
                    line.replace(R"("isSidechain":false)", R"("isSidechain":true)");
                text += line + '\n';
            }
            return text;
        };
        writeLogs(u"-work-app/s.jsonl"_s,
            lines({ { 0, "msg-a", "req-a", 1200, 2, 300, 5000 }, { 0, "msg-a", "req-a", 1200, 9, 300, 5000 },
                      { 0, "msg-a", "req-a", 1200, 700, 300, 5000 }, { 0, "msg-b", "req-b", 800, 150, 0, 2000 },
                      { 0, "msg-b", "req-b", 800, 150, 0, 2000 }, { 1, "msg-c", "req-c", 40000, 1, 1000, 9000 },
                      { 1, "msg-c", "req-c", 40000, 1800, 1000, 9000 } },
                false));
        writeLogs(u"-work-app/s/subagents/agent-side.jsonl"_s,
            lines({ { 1, "msg-c", "req-side-1", 40000, 1800, 1000, 9000 },
                      { 0, "msg-a", "req-side-2", 1200, 700, 300, 5000 }, { 0, "msg-d", "req-d", 500, 3, 0, 4000 },
                      { 0, "msg-d", "req-d", 500, 60, 0, 4000 } },
                true));
    }
};

// Every day's totals are those of its distinct answers at their final size, in the day's tooltip,
// the headline figures and the cost.
TEST_F(StreamedHistoryWindow, EachDayShowsItsAnswersOnceAtTheirFinalSize)
{
    ASSERT_NO_FATAL_FAILURE(open(vm));
    ASSERT_NO_FATAL_FAILURE(showUsage());
    ASSERT_NO_FATAL_FAILURE(waitForPage());
    ASSERT_TRUE(waitUntil([&] { return named(u"tokenHeatmapCard"_s); }, 60s));
    // The answers A, B and the side question's D today; C yesterday.
    const ClaudeTokenDayBucket today{ .date = {},
        .inputTokens = 1200 + 800 + 500,
        .outputTokens = 700 + 150 + 60,
        .cacheCreationTokens = 300,
        .cacheReadTokens = 5000 + 2000 + 4000 };
    const ClaudeTokenDayBucket yesterday{
        .date = {}, .inputTokens = 40000, .outputTokens = 1800, .cacheCreationTokens = 1000, .cacheReadTokens = 9000
    };
    UsageDashboardViewModel *dashboard = vm.usage()->dashboard();
    const QDate day = ports.clock->now().toLocalTime().date();
    QHash<QDate, QString> details;
    for (int cell = 0; cell < dashboard->columnCount() * 7; ++cell) {
        const QVariantMap tooltip = dashboard->cellTooltip(cell);
        for (const QDate date : { day, day.addDays(-1) }) {
            if (tooltip.value(u"title"_s).toString() == UsageTokenHeatmap::tooltipTitle(date))
                details.insert(date, tooltip.value(u"detail"_s).toString());
        }
    }
    EXPECT_EQ(details.value(day), UsageTokenHeatmap::tooltipDetail(today, false));
    EXPECT_EQ(details.value(day.addDays(-1)), UsageTokenHeatmap::tooltipDetail(yesterday, false));

    const QLocale locale;
    const auto compact = [&](qint64 n) { return UsageDashboardFigures::compactTokenCount(n, locale); };
    // Input and output are those alone; the total holds the cache writes and reads as well.
    const qint64 in = today.inputTokens + yesterday.inputTokens;
    const qint64 out = today.outputTokens + yesterday.outputTokens;
    const qint64 cache
        = today.cacheCreationTokens + today.cacheReadTokens + yesterday.cacheCreationTokens + yesterday.cacheReadTokens;
    EXPECT_EQ(textsOf(u"headlineValue"_s, named(u"tokenHeatmapCard"_s)),
        (QStringList{ compact(in), compact(out), compact(in + out + cache) }));
    // claude-sonnet-4-5: 3 and 15 dollars per million, cache writes at 1.25 and reads at 0.1 times input.
    const auto cost = [](const ClaudeTokenDayBucket &b) {
        return (3.0 * double(b.inputTokens) + 15.0 * double(b.outputTokens) + 3.75 * double(b.cacheCreationTokens)
                   + 0.3 * double(b.cacheReadTokens))
            / 1e6;
    };
    EXPECT_EQ(textOf(u"tileValue"_s, named(u"costTile_All Tracked"_s)),
        UsageDashboardFigures::formatUsageCost(cost(today) + cost(yesterday), locale));
    scrollTo(u"tokenHeatmapCard"_s);
    shot(u"streamed-tokens"_s);
}

// A window whose active Claude account is an extra one, with its configuration folder "second" in
// the home; the logs are those of the configuration folders.
class SecondAccountWindow : public UsageWindow
{
protected:
    ~SecondAccountWindow() override { ProviderAccountEnvironment::shared().setClaudeConfigDirectory(std::nullopt); }

    // The second account's folder, made the active account's.
    static QString useSecondAccount()
    {
        qunsetenv("CLAUDE_DATA_PATH");
        const QString folder = TestEnvironment::scratchHome() + u"/second"_s;
        ProviderAccountEnvironment::shared().setClaudeConfigDirectory(folder);
        return folder;
    }
};

// A history no answer could have written, in two configuration folders: the default one holds two
// answers near the 64-bit maximum, a negative count, a count that is not a number, a fraction and
// an API error; the active account's own folder holds an ordinary answer.
class HostileHistoryWindow : public SecondAccountWindow
{
protected:
    void writeHistory() override
    {
        const QString second = useSecondAccount();
        const QString home = TestEnvironment::scratchHome();
        const QByteArray huge = "9223372036854775000";
        QByteArray lines = assistantLine(stampOn(0, 1), "h1", "r1", 0, 10, 0, 0, "claude-opus-4-5", "/work/heavy")
                               .replace(R"("input_tokens":0)", R"("input_tokens":)" + huge)
            + '\n'
            + assistantLine(stampOn(0, 2), "h2", "r2", 0, 10, 0, 0, "claude-opus-4-5", "/work/heavy")
                  .replace(R"("input_tokens":0)", R"("input_tokens":)" + huge)
            + '\n' + assistantLine(stampOn(0, 3), "l1", "r3", -50000, 10, 0, 0, "claude-haiku-4-5", "/work/light")
            + '\n'
            + assistantLine(stampOn(0, 4), "l2", "r4", 0, 10, 0, 0, "claude-haiku-4-5", "/work/light")
                  .replace(R"("input_tokens":0)", R"("input_tokens":NaN)")
            + '\n'
            + assistantLine(stampOn(0, 5), "l3", "r5", 0, 10, 0, 0, "claude-haiku-4-5", "/work/light")
                  .replace(R"("input_tokens":0)", R"("input_tokens":1.5)")
            + '\n' + assistantLine(stampOn(0, 6), "e1", "r6", 0, 0, 0, 0, "<synthetic>", "/work/light") + '\n';
        TestEnvironment::writeFile(home + u"/.claude/projects/-work-heavy/s.jsonl"_s, lines);
        TestEnvironment::writeFile(second + u"/projects/-work-second/s.jsonl"_s,
            assistantLine(stampOn(1, 1), "s1", "r7", 1000, 100, 0, 0, "claude-sonnet-4-5", "/work/second") + '\n');
    }
};

// Every figure on every card is sane: nothing negative or not a number, the heaviest project and
// model first, the account's answer counted, and limits that no sign-in told read as unknown.
TEST_F(HostileHistoryWindow, EveryCardShowsSaneFigures)
{
    ASSERT_NO_FATAL_FAILURE(open(vm));
    ASSERT_NO_FATAL_FAILURE(showUsage());
    ASSERT_NO_FATAL_FAILURE(waitForPage());
    ASSERT_TRUE(waitUntil([&] { return named(u"tokenHeatmapCard"_s); }, 60s));
    static const QRegularExpression insane(uR"(-\s*[0-9]|nan|inf)"_s, QRegularExpression::CaseInsensitiveOption);
    const QStringList texts = pageTexts();
    ASSERT_FALSE(texts.isEmpty());
    for (const QString &text : texts)
        EXPECT_FALSE(insane.match(text).hasMatch()) << text.toStdString();

    const QStringList headline = textsOf(u"headlineValue"_s, named(u"tokenHeatmapCard"_s));
    ASSERT_EQ(headline.size(), 3);
    EXPECT_EQ(headline.first(), UsageDashboardFigures::compactTokenCount(std::numeric_limits<qint64>::max()));
    EXPECT_EQ(textsOf(u"detailValue"_s, named(u"tokenHeatmapCard"_s)).value(0), u"Claude Opus 4.5"_s);
    QStringList options;
    for (const QVariant &option : vm.usage()->dashboard()->projectOptions())
        options.append(option.toMap().value(u"path"_s).toString());
    EXPECT_EQ(options, (QStringList{ u"/work/heavy"_s, u"/work/light"_s, u"/work/second"_s }));
    const QJsonArray peaks = QJsonDocument::fromJson(vm.usage()->dashboard()->terrainPeaksJson().toUtf8())
                                 .object()
                                 .value(u"peaks"_s)
                                 .toArray();
    ASSERT_EQ(peaks.size(), 3);
    EXPECT_EQ(peaks.first().toObject().value(u"id"_s).toString(), u"/work/heavy"_s);
    EXPECT_FALSE(peaks.first().toObject().value(u"displayLabel"_s).toString().contains(u'-'));
    EXPECT_EQ(textOf(u"panelMessage"_s, named(u"providerPanel_claude"_s)),
        u"Claude usage limits are unknown for this sign-in."_s);
    EXPECT_EQ(textOf(u"panelPlan"_s, named(u"providerPanel_claude"_s)), u"Unknown"_s);
    shot(u"hostile-top"_s);
    scrollTo(u"tokenHeatmapCard"_s);
    shot(u"hostile-tokens"_s);
    scrollTo(u"costTiles"_s);
    shot(u"hostile-cost"_s);
}

// Two Claude accounts, each with a folder of its own: the default folder holds a heavy answer of
// an hour ago, the active account (an extra one) a small answer of its own and the plan its CLI
// recorded. No sign-in answers the usage endpoint, so the limits are estimated from the logs.
class TwoAccountsWindow : public SecondAccountWindow
{
protected:
    void writeHistory() override
    {
        const QString second = useSecondAccount();
        const QString home = TestEnvironment::scratchHome();
        const QDateTime hourAgo = ports.clock->now().addSecs(-3600);
        const QDateTime tenMinutesAgo = ports.clock->now().addSecs(-600);
        const auto stamp = [](const QDateTime &at) { return at.toUTC().toString(Qt::ISODate).toLatin1(); };
        // 700,000 input and 15,600 output tokens weigh 778,000 against a limit.
        const QString other = TestEnvironment::writeFile(home + u"/.claude/projects/-work-other/s.jsonl"_s,
            assistantLine(stamp(hourAgo), "o1", "r1", 700000, 15600, 0, 0, "claude-sonnet-4-5", "/work/other") + '\n');
        const QString mine = TestEnvironment::writeFile(second + u"/projects/-work-mine/s.jsonl"_s,
            assistantLine(stamp(tenMinutesAgo), "m1", "r2", 1000, 0, 0, 0, "claude-sonnet-4-5", "/work/mine") + '\n');
        setModified(other, hourAgo);
        setModified(mine, tenMinutesAgo);
        TestEnvironment::writeFile(
            second + u"/.claude.json"_s, R"({"oauthAccount":{"userRateLimitTier":"default_claude_max_5x"}})");
    }

    QString limitPercent(const QString &row) const { return textOf(u"limitPercent"_s, named(u"limitRow_"_s + row)); }
};

// The active account's limits are its own: the other account's answer of an hour ago counts in
// neither its 5-hour window nor its week, in the composer's plus menu as on the limits panel; the
// dashboard's totals still hold both folders.
TEST_F(TwoAccountsWindow, TheActiveAccountsLimitsReadItsOwnFolder)
{
    ASSERT_NO_FATAL_FAILURE(open(vm));
    ASSERT_TRUE(waitUntil([&] { return named(u"composerPlusButton"_s); }, 20s));
    vm.usageFeature().requestRefresh(false, true);
    ASSERT_TRUE(
        waitUntil([&] { return vm.usage()->hasLoadedUsageData() && !vm.usage()->isRefreshingUsageData(); }, 60s));

    // Of Max 5x's 88,000 a block, the account used 1,000.
    click(named(u"composerPlusButton"_s));
    ASSERT_TRUE(waitUntil([&] { return named(u"plusPanelUsageRow"_s); }, 10s));
    const QString menu = named(u"plusPanelUsageRow"_s)->property("subtitle").toString();
    EXPECT_TRUE(menu.startsWith(u"Claude \u224899%"_s)) << menu.toStdString();
    QTest::qWait(300); // for the picture only: it decides nothing
    shot(u"two-accounts-plus-menu"_s);
    QTest::keyClick(window, Qt::Key_Escape);

    ASSERT_NO_FATAL_FAILURE(showUsage());
    ASSERT_NO_FATAL_FAILURE(waitForPage());
    EXPECT_EQ(limitPercent(u"claude-session"_s), u"99% left"_s);
    EXPECT_EQ(limitPercent(u"claude-weekly"_s), u"100% left"_s);
    EXPECT_EQ(textOf(u"panelPlan"_s, named(u"providerPanel_claude"_s)), u"Max 5x"_s);
    EXPECT_EQ(textOf(u"tileValue"_s, named(u"overviewTile_Week used"_s)), u"0%"_s);
    ASSERT_TRUE(waitUntil([&] { return named(u"tokenHeatmapCard"_s); }, 60s));
    EXPECT_EQ(textsOf(u"headlineValue"_s, named(u"tokenHeatmapCard"_s)).value(2),
        UsageDashboardFigures::compactTokenCount(700000 + 15600 + 1000));
    shot(u"two-accounts-limits"_s);
}

// No log and no thread at all.
class EmptyHistoryWindow : public UsageWindow
{
protected:
    void writeHistory() override { qunsetenv("CLAUDE_DATA_PATH"); }
};

// An empty history says so on every card, where the cost card said it was calculating for ever.
TEST_F(EmptyHistoryWindow, EveryCardSaysThereIsNothingYet)
{
    ASSERT_NO_FATAL_FAILURE(open(vm));
    ASSERT_NO_FATAL_FAILURE(showUsage());
    ASSERT_NO_FATAL_FAILURE(waitForPage());
    ASSERT_TRUE(waitUntil(
        [&] {
            return textOf(u"statusMessage"_s, named(u"costLoadingCard"_s))
                == u"No Claude token logs were found yet, so there is no cost to estimate."_s;
        },
        60s));
    EXPECT_EQ(textOf(u"statusMessage"_s, named(u"tokenHeatmapStatusCard"_s)),
        u"No Claude token logs were found yet, so the token heatmap is empty."_s);
    for (const QString &text : pageTexts()) {
        EXPECT_FALSE(text.contains(u"Calculating"_s) || text.contains(u"Preparing"_s)) << text.toStdString();
    }
    QStringList tiles;
    for (const QString &tile : { u"Projects"_s, u"Sessions"_s, u"Msgs (7d)"_s, u"Week used"_s })
        tiles.append(textOf(u"tileValue"_s, named(u"overviewTile_"_s + tile)));
    EXPECT_EQ(tiles, (QStringList{ u"0"_s, u"0"_s, u"0"_s, u"—"_s }));
    EXPECT_EQ(textOf(u"panelMessage"_s, named(u"providerPanel_claude"_s)),
        u"Claude usage limits are unknown for this sign-in."_s);
    shot(u"empty-top"_s);
    scrollTo(u"costLoadingCard"_s);
    shot(u"empty-cost"_s);
}

} // namespace
