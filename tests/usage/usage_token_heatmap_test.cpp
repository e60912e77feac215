#include "usage/usage_token_heatmap.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace UsageTokenHeatmap;

namespace {

const QTimeZone berlin("Europe/Berlin");
const QLocale english(QLocale::English, QLocale::UnitedStates);

QList<ClaudeTokenDayBucket> days(QDate first, qsizetype count)
{
    QList<ClaudeTokenDayBucket> buckets;
    for (qsizetype i = 0; i < count; ++i)
        buckets.append({ .date = first.addDays(i).startOfDay(berlin) });
    return buckets;
}

TEST(UsageTokenHeatmap, QuantilesAndLevelsOfTheActiveDays)
{
    const QList<qint64> totals{ 100, 200, 300, 400, 500 };
    EXPECT_EQ(quantile(totals, 0.60), 340);
    EXPECT_EQ(quantile(totals, 0.82), 428);
    EXPECT_EQ(quantile(totals, 0.95), 480);
    EXPECT_EQ(quantile({}, 0.5), 0);
    EXPECT_EQ(quantile({ 7 }, 0.9), 7);
    EXPECT_EQ(quantile(totals, 2.0), 500);

    // Five past days of 100..500 tokens, a day without any, and one after the reference day.
    QList<ClaudeTokenDayBucket> buckets = days(QDate(2026, 3, 2), 7);
    for (qsizetype i = 0; i < 5; ++i)
        buckets[i].inputTokens = 100 * (i + 1);
    buckets[6].outputTokens = 900;
    EXPECT_EQ(levels(buckets, QDate(2026, 3, 7)), (QList<int>{ 1, 1, 1, 2, 4, 0, -1 }));

    // A single active day, or all equal: the top level.
    QList<ClaudeTokenDayBucket> single = days(QDate(2026, 3, 2), 3);
    single[1].cacheReadTokens = 5;
    EXPECT_EQ(levels(single, QDate(2026, 3, 4)), (QList<int>{ 0, 4, 0 }));
    EXPECT_EQ(levels(days(QDate(2026, 3, 2), 2), QDate(2026, 3, 3)), (QList<int>{ 0, 0 }));
}

TEST(UsageTokenHeatmap, GridGeometryAtTheDashboardsWidths)
{
    struct Case {
        double width;
        double spacing;
        double cell;
        double gridWidth;
    };
    for (const Case &c : { Case{ 1400, 4, 18, 52 * 4 + 53 * 18 }, { 700, 2, (700 - 36 - 104) / 53.0, 0 },
             { 300, 2, 5, 52 * 2 + 53 * 5 } }) {
        const UsageTokenHeatmapGeometry g = geometry(c.width, 53);
        EXPECT_EQ(g.spacing, c.spacing) << c.width;
        EXPECT_NEAR(g.cellSize, c.cell, 1e-9) << c.width;
        if (c.gridWidth > 0) {
            EXPECT_NEAR(g.gridWidth, c.gridWidth, 1e-9) << c.width;
        }
        EXPECT_NEAR(g.pitch, g.spacing + g.cellSize, 1e-9);
        EXPECT_NEAR(g.gridHeight, 6 * g.spacing + 7 * g.cellSize, 1e-9);
    }
    EXPECT_NEAR(geometry(700, 53).cellSize, 10.57, 0.01);
    EXPECT_EQ(geometry(1400, 53).gridWidth, 1162);
    EXPECT_EQ(geometry(300, 53).gridWidth, 369);
    EXPECT_EQ(geometry(900, 53).spacing, 3);
}

TEST(UsageTokenHeatmap, ProjectOptionsAreToldApartByPath)
{
    const QString home = u"/home/ada"_s;
    const QList<UsageTokenHeatmapProjectOption> options
        = projectOptions({ u"/work/web"_s, u"/work/two/app"_s, u"/home/ada/one/app"_s }, home);
    ASSERT_EQ(options.size(), 3);
    EXPECT_EQ(options[0].path, u"/home/ada/one/app"_s);
    EXPECT_EQ(options[0].menuLabel, u"app · ~/one/app"_s);
    EXPECT_EQ(options[1].menuLabel, u"app · /work/two/app"_s);
    EXPECT_EQ(options[1].title, u"app"_s);
    EXPECT_EQ(options[2].title + u'|' + options[2].menuLabel, u"web|web"_s);
    EXPECT_EQ(projectTitle(u"/"_s, home), u"/"_s);
    EXPECT_EQ(projectTitle(u"/home/ada/"_s, home), u"~/"_s);
    EXPECT_TRUE(projectOptions({}, home).isEmpty());
}

TEST(UsageTokenHeatmap, MonthMarkersStandOverEachMonthsFirstMonday)
{
    // From Monday 29 December 2025 through Sunday 1 March 2026, the reference day 15 February.
    const QList<ClaudeTokenDayBucket> buckets = days(QDate(2025, 12, 29), 63);
    const QList<UsageTokenHeatmapMonthMarker> markers = monthMarkers(buckets, QDate(2026, 2, 15), english);
    // December's first Monday lies before the first column; January's is 5 Jan (column 1), February's 2 Feb
    // (column 5); March's first Monday is after the reference day.
    EXPECT_EQ(markers, (QList<UsageTokenHeatmapMonthMarker>{ { 1, u"Jan"_s }, { 5, u"Feb"_s } }));
    // No column starts in a month's first week: the first day's month over column 0.
    EXPECT_EQ(monthMarkers(days(QDate(2026, 3, 9), 14), QDate(2026, 3, 22), english),
        (QList<UsageTokenHeatmapMonthMarker>{ { 0, u"Mar"_s } }));
    EXPECT_EQ(weekColumnCount(371), 53);
    EXPECT_EQ(weekColumnCount(8), 2);
}

ClaudeUsageEntry entry(const QDateTime &time, qint64 input, qint64 output, std::optional<QString> model,
    std::optional<QString> project, qint64 cacheRead = 0)
{
    ClaudeUsageEntry e;
    e.timestampNs = usageNanoseconds(time);
    e.inputTokens = input;
    e.outputTokens = output;
    e.cacheReadTokens = cacheRead;
    e.model = std::move(model);
    e.projectPath = std::move(project);
    return e;
}

// A record as of Wednesday 4 March 2026 noon whose heatmap runs over two weeks.
ClaudeEstimatedCostUsage record(const QList<ClaudeUsageEntry> &entries)
{
    ClaudeEstimatedCostUsage usage;
    usage.asOf = QDateTime(QDate(2026, 3, 4), QTime(12, 0), berlin);
    usage.daysTracked = 40;
    usage.heatmapBuckets = days(QDate(2026, 2, 23), 14);
    usage.entries = ClaudeUsageEntries::fromList(entries);
    return usage;
}

QDateTime at(int day, int hour, int month = 3)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, 0), berlin);
}

TEST(UsageTokenHeatmap, SelectionsSumTheirOwnEntries)
{
    const QString web = u"/work/web"_s;
    const QString app = u"/work/app"_s;
    const auto usage = record({
        entry(at(10, 9, 1), 1000, 0, u"claude-opus-4-5"_s, web), // before the heatmap: totals only
        entry(at(2, 9), 100, 10, u"claude-sonnet-4-5"_s, app), entry(at(3, 23), 50, 5, u"claude-sonnet-4-5"_s, web, 7),
        entry(at(4, 0), 20, 0, u"Claude-Sonnet-4-5"_s, app), // the same model key, a later first name
        entry(at(4, 8), 0, 0, u"claude-haiku-4-5"_s, web), // nothing: never the last activity
        entry(at(4, 8), 1, 0, u"claude-haiku-4-5"_s, std::nullopt),
        entry(at(4, 8), 1, 0, u"claude-opus-4-5"_s, std::nullopt), // equal time: the earlier one stays last
        entry(at(5, 1), 999, 0, u"claude-opus-4-5"_s, app), // tomorrow: ignored everywhere
    });
    const auto aggregates = aggregate(usage, berlin, u"/home/ada"_s, english);
    ASSERT_EQ(aggregates->projectOptions.size(), 2);
    EXPECT_EQ(aggregates->projectOptions[0].path, app);

    const UsageTokenHeatmapSelectionSummary &all = aggregates->allProjects.summary;
    EXPECT_EQ(all.totalInputTokens, 1000 + 100 + 50 + 20 + 1 + 1);
    EXPECT_EQ(all.totalOutputTokens, 15);
    EXPECT_EQ(all.totalCacheReadTokens, 7);
    ASSERT_TRUE(all.topModel);
    EXPECT_EQ(all.topModel->modelName, u"Claude Opus 4.5"_s);
    EXPECT_EQ(all.topModel->totalTokens, 1001);
    EXPECT_EQ(all.lastActiveModelName, u"Claude Haiku 4.5"_s);
    EXPECT_EQ(all.lastActiveAt, at(4, 8).toUTC());
    ASSERT_EQ(all.heatmapBuckets.size(), 14);
    // 2, 3 and 4 March are positions 7, 8 and 9.
    EXPECT_EQ(all.heatmapBuckets[7].totalTokens(), 110);
    EXPECT_EQ(all.heatmapBuckets[8].totalTokens(), 62);
    EXPECT_EQ(all.heatmapBuckets[9].totalTokens(), 22);
    EXPECT_EQ(all.heatmapBuckets[10].totalTokens(), 0);
    EXPECT_EQ(all.longestUsageStreak, 3);
    EXPECT_EQ(all.currentUsageStreak, 3);
    EXPECT_EQ(aggregates->allProjects.render.levels.mid(9), (QList<int>{ 1, -1, -1, -1, -1 }));

    const UsageTokenHeatmapSelectionSummary &appSummary = aggregates->selection(app).summary;
    EXPECT_EQ(appSummary.totalInputTokens, 120);
    EXPECT_EQ(appSummary.topModel->id, u"claude-sonnet-4-5"_s);
    EXPECT_EQ(appSummary.topModel->totalTokens, 130);
    EXPECT_EQ(appSummary.heatmapBuckets[8].totalTokens(), 0);
    EXPECT_EQ(appSummary.longestUsageStreak, 1);
    EXPECT_EQ(appSummary.currentUsageStreak, 1);

    const UsageTokenHeatmapSelectionSummary &webSummary = aggregates->selection(web).summary;
    EXPECT_EQ(webSummary.currentUsageStreak, 0); // active yesterday, not today
    EXPECT_EQ(webSummary.lastActiveModelName, u"Claude Sonnet 4.5"_s);
    // A path that is no longer among the options falls back to all projects.
    EXPECT_EQ(&aggregates->selection(u"/gone"_s), &aggregates->allProjects);
    EXPECT_EQ(&aggregates->selection(std::nullopt), &aggregates->allProjects);
}

TEST(UsageTokenHeatmap, NoEntriesGiveAnEmptySelection)
{
    const auto aggregates = aggregate(record({}), berlin, u"/home/ada"_s, english);
    EXPECT_TRUE(aggregates->projectOptions.isEmpty());
    const UsageTokenHeatmapSelectionSummary &all = aggregates->allProjects.summary;
    EXPECT_EQ(all.totalInputTokens + all.totalOutputTokens, 0);
    EXPECT_FALSE(all.topModel);
    EXPECT_FALSE(all.lastActiveAt);
    EXPECT_EQ(all.longestUsageStreak + all.currentUsageStreak, 0);
    EXPECT_EQ(all.heatmapBuckets.size(), 14);
    EXPECT_EQ(aggregates->allProjects.render.levels.count(0), 10);
}

TEST(UsageTokenHeatmap, TooltipsAndDescription)
{
    EXPECT_EQ(tooltipTitle(QDate(2026, 3, 2), english), u"Monday, March 2, 2026"_s);
    ClaudeTokenDayBucket bucket{
        .date = {}, .inputTokens = 800, .outputTokens = 300, .cacheCreationTokens = 60, .cacheReadTokens = 40
    };
    EXPECT_EQ(tooltipDetail(bucket, false, english), u"1.20K total • 800 in • 300 out • 100 cache"_s);
    EXPECT_EQ(tooltipDetail(bucket, true, english), u"Future day"_s);
    EXPECT_EQ(descriptionText(std::nullopt, 371, 20),
        u"Showing all tracked history for All Projects. Hover a day to inspect input, output, and cache traffic."_s);
    EXPECT_TRUE(descriptionText(u"web"_s, 371, 400).contains(u"for web. Heatmap covers the most recent 52 weeks."_s));
}

} // namespace
