#include "model/run_timeline_rows.h"
#include "qt_test_printers.h"
#include "run_record_builder.h"
#include "runs/run_timeline_cache.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using RunTimeline::SpawnPoint;

using RunBuilder = RunRecordBuilder;

TEST(RunTimelineCache, KeyCoversTheLastEntryAndTheSpawnedList)
{
    AgentRunRecord run = RunBuilder().record;
    EXPECT_EQ(RunTimelineCache::timelineCacheKey(run, false, {}), u"RUN-1|completed|live:0|0||0|0|0||0.0"_s);
    run = RunBuilder(AgentRunStatus::Running).milestones({ u"Reading a.txt"_s }).record;
    run.logEntries[0].detailText = u"é"_s;
    const QString key = RunTimelineCache::timelineCacheKey(
        run, true, { SpawnPoint{ u"T-Scout"_s, u"Scout"_s, u"explorer"_s, RunRecordBuilder::origin.addSecs(3) } });
    EXPECT_TRUE(key.startsWith(u"RUN-1|running|live:1|1|E000|"_s)) << key.toStdString();
    EXPECT_TRUE(key.endsWith(u"|2|1|T-Scout|1700000003.0"_s)) << key.toStdString();

    AgentRunRecord edited = run;
    edited.logEntries[0].text = u"Reading b.txt"_s;
    EXPECT_NE(RunTimelineCache::timelineCacheKey(edited, true, {}), RunTimelineCache::timelineCacheKey(run, true, {}))
        << "an in-place edit of the last entry changes the key";
}

TEST(RunTimelineCache, UnchangedKeyServesTheStoredRows)
{
    RunBuilder run;
    run.record.runID = u"RUN-CACHE"_s;
    run.milestones({ u"Running make"_s, u"Build passed."_s });
    const auto first = RunTimelineCache::timelineRows(run.record, false, {});
    EXPECT_TRUE(RunTimelineCache::holdsTimelineRows(RunTimelineCache::timelineCacheKey(run.record, false, {})));
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].text, u"Running make"_s);
    EXPECT_EQ(first[1].text, u"Build passed."_s);

    // The summary is not part of the key: the rows computed before are served, although a fresh build
    // would now leave the repeated milestone out.
    AgentRunRecord summarized = run.record;
    summarized.finalSummary = u"Build passed."_s;
    EXPECT_EQ(RunTimelineCache::timelineRows(summarized, false, {}), first);
    EXPECT_EQ(RunTimelineRows::buildTimelineRows(summarized, false, {}).size(), 1);

    run.milestones({ u"Ran lint"_s });
    EXPECT_EQ(RunTimelineCache::timelineRows(run.record, false, {}).size(), 3) << "a new entry makes a new key";
}

TEST(RunTimelineCache, EmptyResultsAreCachedToo)
{
    AgentRunRecord run = RunBuilder().record;
    run.runID = u"RUN-EMPTY"_s;
    EXPECT_TRUE(RunTimelineCache::timelineRows(run, false, {}).isEmpty());
    EXPECT_TRUE(RunTimelineCache::holdsTimelineRows(RunTimelineCache::timelineCacheKey(run, false, {})));
}
