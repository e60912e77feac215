#include "usage/usage_token_terrain.h"
#include "viewmodel/base/published.h"
#include "viewmodel/usage/usage_dashboard_view_model.h"
#include "viewmodel/usage/usage_state.h"
#include "virtual_clock.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The dashboard's face over a window's usage state, with the Codex connection flag beside it.
struct DashboardFixture {
    VirtualClock clock{ QDateTime(QDate(2026, 3, 4), QTime(11, 0), QTimeZone::utc()) };
    UsageState state;
    Published<bool> isCodexConnected{ false };
    UsageDashboardViewModel dashboard{ state, isCodexConnected, clock, nullptr };

    // Lets the queued comparison run.
    void settle() { QCoreApplication::processEvents(); }
};

ClaudeEstimatedCostUsage costRecord(const QDateTime &asOf, const QList<ClaudeUsageEntry> &entries)
{
    ClaudeEstimatedCostUsage cost;
    cost.asOf = asOf;
    for (int i = 0; i < 14; ++i)
        cost.heatmapBuckets.append({ .date = QDate(2026, 2, 23).addDays(i).startOfDay(QTimeZone::utc()) });
    cost.entries = ClaudeUsageEntries::fromList(entries);
    cost.totalCostUSD = 2.5;
    return cost;
}

ClaudeUsageEntry entry(int day, qint64 tokens, const QString &project)
{
    ClaudeUsageEntry e;
    e.timestampNs = usageNanoseconds(QDateTime(QDate(2026, 3, day), QTime(9, 0), QTimeZone::utc()));
    e.inputTokens = tokens;
    e.model = u"claude-sonnet-4-5"_s;
    e.projectPath = project;
    return e;
}

void publishCost(UsageState &state, const ClaudeEstimatedCostUsage &cost)
{
    state.dashboardAggregates.set(UsageTokenHeatmap::aggregate(cost, QTimeZone::utc(), u"/home/ada"_s));
    state.estimatedCostUsage.set(cost);
}

TEST(UsageDashboard, RebuildsOnlyWhenWhatItShowsChanged)
{
    DashboardFixture f;
    const int initial = f.dashboard.rebuildCount();
    QSignalSpy changed(&f.dashboard, &UsageDashboardViewModel::changed);
    EXPECT_FALSE(f.dashboard.hasLoaded());

    // Values set again as they were (what a streaming run elsewhere in the window sets off): nothing.
    for (int i = 0; i < 20; ++i) {
        f.state.usageSnapshot.set(f.state.usageSnapshot.get());
        f.state.hasLoadedUsageData.set(false);
        f.settle();
    }
    EXPECT_EQ(f.dashboard.rebuildCount(), initial);
    EXPECT_EQ(changed.count(), 0);

    // The Codex connection flag alone reaches the page.
    f.isCodexConnected.set(true);
    f.settle();
    EXPECT_EQ(f.dashboard.rebuildCount(), initial + 1);
    EXPECT_EQ(
        f.dashboard.providerPanels()->rows().first().message, u"Codex limits are unavailable with this CLI version."_s);

    // The first refresh: the page takes the placeholder's place; several values in one turn, one rebuild.
    f.state.hasLoadedUsageData.set(true);
    f.state.claudeUsageLastUpdatedAt.set(f.clock.now());
    publishCost(f.state, costRecord(f.clock.now(), { entry(2, 100, u"/w/a"_s) }));
    f.settle();
    EXPECT_TRUE(f.dashboard.hasLoaded());
    EXPECT_TRUE(f.dashboard.hasCostRecord());
    EXPECT_EQ(f.dashboard.rebuildCount(), initial + 2);
    EXPECT_EQ(f.dashboard.headerChips().first(), u"Updated just now"_s);

    // The same record again (a cached answer): equal key, no rebuild.
    f.state.estimatedCostUsage.set(costRecord(f.clock.now(), { entry(2, 100, u"/w/a"_s) }));
    f.settle();
    EXPECT_EQ(f.dashboard.rebuildCount(), initial + 2);
}

// A row shows the start of a title, folder or model name of any length, on its one line: a word of
// thousands of characters kept the page's layouts from settling.
TEST(UsageDashboard, RowLabelsOfAnyLengthShowTheirStart)
{
    DashboardFixture f;
    const QString word = QString(10000, u'w');
    UsageSnapshot snapshot;
    snapshot.projectBuckets = { { .id = u"/w/a"_s, .title = word, .value = 2, .estimatedTokens = 240 } };
    snapshot.recentSessions = { { .id = u"S1"_s, .title = word, .projectTitle = word, .messageCount = 3 },
        { .id = u"S2"_s, .title = u"<b>short</b> &amp;"_s, .projectTitle = u"a"_s, .messageCount = 1 } };
    f.state.usageSnapshot.set(snapshot);
    f.state.hasLoadedUsageData.set(true);
    f.settle();

    const QString start = u"W"_s + QString(118, u'w') + u"\u2026"_s;
    const QVariantMap session = f.dashboard.recentSessions().value(0).toMap();
    EXPECT_EQ(session.value(u"title"_s).toString(), start);
    EXPECT_EQ(session.value(u"projectTitle"_s).toString(), QString(119, u'w') + u"\u2026"_s);
    EXPECT_EQ(f.dashboard.recentSessions().value(1).toMap().value(u"title"_s).toString(), u"<b>short</b> &amp;"_s);
    EXPECT_EQ(
        f.dashboard.projectRows().value(0).toMap().value(u"title"_s).toString(), QString(119, u'w') + u"\u2026"_s);
    // A project's figure says what it counts.
    EXPECT_EQ(f.dashboard.projectRows().value(0).toMap().value(u"valueText"_s).toString(), u"2 msgs"_s);
}

TEST(UsageDashboard, ProjectFilterPicksAPrecomputedSelectionAndResetsWhenStale)
{
    DashboardFixture f;
    f.state.hasLoadedUsageData.set(true);
    publishCost(f.state, costRecord(f.clock.now(), { entry(2, 100, u"/w/a"_s), entry(3, 40, u"/w/b"_s) }));
    f.settle();
    ASSERT_EQ(f.dashboard.projectOptions().size(), 2);
    EXPECT_EQ(f.dashboard.selectedProjectLabel(), u"All Projects"_s);
    EXPECT_EQ(f.dashboard.headlineMetrics().last().toMap().value(u"value"_s).toString(), u"140"_s);

    QSignalSpy heatmap(&f.dashboard, &UsageDashboardViewModel::heatmapChanged);
    const int rebuilds = f.dashboard.rebuildCount();
    f.dashboard.selectProject(u"/w/b"_s);
    EXPECT_EQ(heatmap.count(), 1);
    EXPECT_EQ(f.dashboard.rebuildCount(), rebuilds);
    EXPECT_EQ(f.dashboard.selectedProjectLabel(), u"b"_s);
    EXPECT_EQ(f.dashboard.headlineMetrics().last().toMap().value(u"value"_s).toString(), u"40"_s);
    EXPECT_EQ(f.dashboard.cellLevels().mid(7, 4), (QList<int>{ 0, 4, 0, -1 }));
    EXPECT_EQ(f.dashboard.cellTooltip(8).value(u"detail"_s).toString(), u"40 total • 40 in • 0 out • 0 cache"_s);
    EXPECT_EQ(f.dashboard.cellTooltip(10).value(u"detail"_s).toString(), u"Future day"_s);

    // A new record in which the project is gone: back to all projects.
    publishCost(f.state, costRecord(f.clock.now().addSecs(60), { entry(2, 100, u"/w/a"_s) }));
    f.settle();
    EXPECT_EQ(f.dashboard.selectedProjectPath(), QString());
    EXPECT_EQ(f.dashboard.selectedProjectLabel(), u"All Projects"_s);
    EXPECT_EQ(f.dashboard.headlineMetrics().last().toMap().value(u"value"_s).toString(), u"100"_s);
}

// The terrain's peaks: the snapshot's projects until a cost record names projects of its own, then
// those by their token totals (titles from the snapshot); an unchanged result is not announced.
TEST(UsageDashboard, TerrainPeaksFollowTheEntriesElseTheSnapshot)
{
    DashboardFixture f;
    const auto peakTitles = [&] {
        const auto payload = UsageTokenTerrainPayload::fromJson(
            QJsonDocument::fromJson(f.dashboard.terrainPeaksJson().toUtf8()).object());
        EXPECT_TRUE(payload);
        QStringList titles;
        for (const UsageTokenTerrainPeak &peak : payload.value_or(UsageTokenTerrainPayload{}).peaks)
            titles.append(peak.title + u' ' + QString::number(peak.estimatedTokens));
        return titles;
    };
    EXPECT_EQ(f.dashboard.terrainPeaksJson(), u"{\"peaks\":[]}"_s);

    QSignalSpy terrain(&f.dashboard, &UsageDashboardViewModel::terrainChanged);
    UsageSnapshot snapshot;
    snapshot.projectBuckets = { { .id = u"/w/a"_s, .title = u"Alpha"_s, .value = 2, .estimatedTokens = 240 },
        { .id = u"/w/b"_s, .title = u"Beta"_s, .value = 5, .estimatedTokens = 600 } };
    f.state.usageSnapshot.set(snapshot);
    f.settle();
    EXPECT_EQ(peakTitles(), (QStringList{ u"Beta 600"_s, u"Alpha 240"_s }));
    EXPECT_EQ(terrain.count(), 1);

    // Entries without a project path leave the snapshot's projects in place.
    ClaudeUsageEntry pathless = entry(2, 50, QString());
    pathless.projectPath.reset();
    publishCost(f.state, costRecord(f.clock.now(), { pathless }));
    f.settle();
    EXPECT_EQ(peakTitles(), (QStringList{ u"Beta 600"_s, u"Alpha 240"_s }));
    EXPECT_EQ(terrain.count(), 1);

    publishCost(f.state,
        costRecord(
            f.clock.now().addSecs(60), { entry(2, 100, u"/w/a"_s), entry(3, 40, u"/w/c"_s), entry(3, 5, u"/w/a"_s) }));
    f.settle();
    EXPECT_EQ(peakTitles(), (QStringList{ u"Alpha 105"_s, u"c 40"_s }));
    EXPECT_EQ(terrain.count(), 2);
}

// What a model announced while it changed.
struct ModelChanges {
    explicit ModelChanges(QAbstractItemModel *model)
        : changed(model, &QAbstractItemModel::dataChanged)
        , reset(model, &QAbstractItemModel::modelReset)
        , inserted(model, &QAbstractItemModel::rowsInserted)
        , removed(model, &QAbstractItemModel::rowsRemoved)
        , moved(model, &QAbstractItemModel::rowsMoved)
    { }
    // The rows whose content changed, announced only as changes.
    QList<int> changedRowsAlone() const
    {
        if (reset.count() + inserted.count() + removed.count() + moved.count() > 0)
            return { -1 };
        QList<int> rows;
        for (const QList<QVariant> &signal : changed)
            for (int row = signal.at(0).toModelIndex().row(); row <= signal.at(1).toModelIndex().row(); ++row)
                rows.append(row);
        return rows;
    }
    QSignalSpy changed, reset, inserted, removed, moved;
};

ClaudeSessionUsage sessionUsage(const QDateTime &now, qint64 sessionUsed, qint64 weeklyUsed)
{
    ClaudeSessionUsage usage;
    usage.sessionEndTime = now.addSecs(2 * 3600 + 10 * 60);
    usage.weeklyResetTime = now.addDays(3);
    usage.sessionPercentUsed = sessionUsed;
    usage.weeklyPercentUsed = weeklyUsed;
    return usage;
}

// A new figure changes its row in place: the tile and the limit window on screen stay (same row,
// same id, next revision) and are told to redraw; nothing is reset, inserted or removed.
TEST(UsageDashboard, ANewFigureChangesItsRowInPlace)
{
    DashboardFixture f;
    QAbstractItemModelTester tilesTester(
        f.dashboard.overviewTiles(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester panelsTester(
        f.dashboard.providerPanels(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    f.state.hasLoadedUsageData.set(true);
    f.state.claudeSessionUsage.set(sessionUsage(f.clock.now(), 20, 40));
    f.settle();
    ProviderUsageLimitModel *claude = f.dashboard.providerPanels()->limits(u"claude"_s);
    ASSERT_TRUE(claude);
    QAbstractItemModelTester limitsTester(claude, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(claude->rowCount(), 2);
    EXPECT_EQ(claude->rows().at(0).percentText, u"80% left"_s);
    const QList<UsageStatTileModel::Row> tilesBefore = f.dashboard.overviewTiles()->rows();
    const int weekTile = f.dashboard.overviewTiles()->rowCount() - 1;
    ASSERT_EQ(tilesBefore.at(weekTile).id, u"Week used"_s);
    EXPECT_EQ(tilesBefore.at(weekTile).value, u"40%"_s);

    ModelChanges tiles(f.dashboard.overviewTiles());
    ModelChanges panels(f.dashboard.providerPanels());
    ModelChanges limits(claude);
    f.state.claudeSessionUsage.set(sessionUsage(f.clock.now(), 35, 41));
    f.settle();

    EXPECT_EQ(tiles.changedRowsAlone(), QList<int>{ weekTile });
    const UsageStatTileModel::Row &week = f.dashboard.overviewTiles()->rows().at(weekTile);
    EXPECT_EQ(week.id, u"Week used"_s);
    EXPECT_EQ(week.value, u"41%"_s);
    EXPECT_EQ(week.revision, tilesBefore.at(weekTile).revision + 1);
    EXPECT_EQ(f.dashboard.overviewTiles()->rows().first(), tilesBefore.first()); // untouched
    EXPECT_EQ(limits.changedRowsAlone(), (QList<int>{ 0, 1 }));
    EXPECT_EQ(claude->rows().at(0).id, u"claude-session"_s);
    EXPECT_EQ(claude->rows().at(0).percentText, u"65% left"_s);
    EXPECT_EQ(claude->rows().at(1).percentText, u"59% left"_s);
    // The panel keeps its windows' model; only its own row says it changed.
    EXPECT_EQ(f.dashboard.providerPanels()->limits(u"claude"_s), claude);
    EXPECT_EQ(panels.changedRowsAlone(), QList<int>{ 1 });
    const QModelIndex claudePanel = f.dashboard.providerPanels()->index(1);
    EXPECT_EQ(claudePanel.data(ProviderUsagePanelModel::LimitsRole).value<QObject *>(), claude);

    // The placeholder page's cards are models of the same shape, there from the start.
    EXPECT_EQ(f.dashboard.placeholderTiles()->rowCount(), 4);
    ASSERT_EQ(f.dashboard.placeholderPanels()->rowCount(), 2);
    EXPECT_EQ(f.dashboard.placeholderPanels()->limits(u"codex"_s)->rows().first().percentText, u"62% left"_s);
}

} // namespace
