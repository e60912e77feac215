#include "usage/usage_token_terrain.h"
#include "viewmodel/base/published.h"
#include "viewmodel/usage/usage_dashboard_view_model.h"
#include "viewmodel/usage/usage_state.h"
#include "virtual_clock.h"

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
    EXPECT_EQ(f.dashboard.providerPanels().first().toMap().value(u"message"_s).toString(),
        u"Codex limits are unavailable with this CLI version."_s);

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

} // namespace
