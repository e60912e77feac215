// Usage logs whose counts no answer has (the files are not the application's): sums stop at the
// 64-bit maximum instead of wrapping, and a negative count reads as 0, so every figure built on them
// agrees and none goes below zero.

#include "usage/claude_cost_statistics.h"
#include "usage/claude_data_loader.h"
#include "usage/claude_session_blocks.h"
#include "usage/usage_log_format.h"
#include "usage/usage_token_heatmap.h"
#include "usage/usage_token_terrain.h"
#include "usage_test_support.h"

#include <QTimeZone>

#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;
using TestEnvironment::writeFile;

namespace {

constexpr qint64 maximum = std::numeric_limits<qint64>::max();

TEST(UsageLogFormat, ANegativeCountReadsAsZero)
{
    const auto entry = UsageLogFormat::parseUsageLine(QByteArray(
        R"({"type":"assistant","timestamp":"2026-03-02T10:00:00Z","message":{"usage":{"input_tokens":-50000,"output_tokens":-1.0,"outputTokens":9,"cache_read_input_tokens":-9223372036854775807,"cache_creation_input_tokens":4}}})"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(std::tuple(entry->inputTokens, entry->outputTokens, entry->cacheReadTokens, entry->cacheCreationTokens),
        std::tuple(0, 0, 0, 4));
}

class HostileCounts : public UsageLogsTest
{
};

// Two answers near the 64-bit maximum in one project and a negative one in another, on one day.
TEST_F(HostileCounts, EveryFigureSaturatesAndNoneGoesNegative)
{
    const QString root = useLogRoot();
    writeFile(root + u"/-work-heavy/s.jsonl"_s,
        assistantLine(
            "2026-03-02T10:00:00Z", "h1", "r1", 9223372036854775000, 0, 0, 0, "claude-opus-4-5", "/work/heavy")
            + '\n'
            + assistantLine(
                "2026-03-02T10:01:00Z", "h2", "r2", 9223372036854775000, 0, 0, 0, "claude-opus-4-5", "/work/heavy"));
    writeFile(root + u"/-work-light/s.jsonl"_s,
        assistantLine("2026-03-02T11:00:00Z", "l1", "r3", -50000, 10, 0, 0, "claude-haiku-4-5", "/work/light") + '\n'
            + assistantLine("2026-03-02T11:01:00Z", "l2", "r4", 1000, 0, 0, 0, "claude-haiku-4-5", "/work/light"));

    ClaudeDataLoader loader;
    const ClaudeUsageEntries entries = loader.loadEntries(std::nullopt);
    ASSERT_EQ(entries.size(), 4);
    const QDateTime now(QDate(2026, 3, 4), QTime(12, 0), QTimeZone::utc());
    const auto cost = ClaudeCostStatistics::compute(entries, now, QTimeZone::utc());
    ASSERT_TRUE(cost);
    EXPECT_EQ(cost->totalInputTokens, maximum);
    EXPECT_EQ(cost->totalTrackedTokens(), maximum);
    ASSERT_TRUE(cost->topModelByTokens);
    EXPECT_EQ(cost->topModelByTokens->modelName, u"Claude Opus 4.5"_s);
    // The costs are those of the saturated counts: Opus 4.5's input at 5 dollars a million, Haiku
    // 4.5's 1,000 input and 10 output tokens at 1 and 5.
    ASSERT_EQ(cost->modelCosts.size(), 2);
    EXPECT_EQ(cost->modelCosts[0].inputTokens, maximum);
    EXPECT_DOUBLE_EQ(cost->modelCosts[0].amountUSD, double(maximum) * 5 / 1e6);
    EXPECT_DOUBLE_EQ(cost->modelCosts[1].amountUSD, (1000.0 * 1 + 10.0 * 5) / 1e6);
    EXPECT_DOUBLE_EQ(cost->totalCostUSD, cost->modelCosts[0].amountUSD + cost->modelCosts[1].amountUSD);
    EXPECT_DOUBLE_EQ(cost->weekCostUSD, cost->totalCostUSD);

    const auto aggregates = UsageTokenHeatmap::aggregate(*cost, QTimeZone::utc(), u"/home/ada"_s);
    const UsageTokenHeatmapSelectionSummary &all = aggregates->allProjects.summary;
    EXPECT_EQ(all.totalInputTokens, maximum);
    EXPECT_EQ(all.totalTokens(), maximum);
    ASSERT_TRUE(all.topModel);
    EXPECT_EQ(all.topModel->modelName, u"Claude Opus 4.5"_s);
    EXPECT_EQ(all.topModel->totalTokens, maximum);
    const auto day = std::ranges::find_if(
        all.heatmapBuckets, [](const ClaudeTokenDayBucket &bucket) { return bucket.date.date() == QDate(2026, 3, 2); });
    ASSERT_NE(day, all.heatmapBuckets.cend());
    EXPECT_EQ(day->totalTokens(), maximum);
    EXPECT_EQ(UsageTokenHeatmap::tooltipDetail(*day, false, QLocale::c()).left(1), u"9"_s);
    EXPECT_EQ(aggregates->selection(u"/work/light"_s).summary.totalTokens(), 1010);

    EXPECT_EQ(aggregates->projectTokenTotals.value(u"/work/heavy"_s), maximum);
    EXPECT_EQ(aggregates->projectTokenTotals.value(u"/work/light"_s), 1010);
    const QList<UsageTokenTerrainProject> projects
        = UsageTokenTerrain::terrainProjects({}, aggregates->projectTokenTotals, u"/home/ada"_s);
    ASSERT_EQ(projects.size(), 2);
    EXPECT_EQ(projects.first().id, u"/work/heavy"_s);
    EXPECT_EQ(UsageTokenTerrain::makePeaks(projects, QLocale::c()).first().displayLabel, u"heavy (9223372T Tokens)"_s);

    const QList<ClaudeSessionBlock> blocks = ClaudeSessionBlocks::build(entries);
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks.first().costWeightedTokens, maximum);
}

} // namespace
