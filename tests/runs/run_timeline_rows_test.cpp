#include "run_record_builder.h"
#include "runs/run_timeline_cache.h"
#include "runs/run_timeline_rows.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using RunTimeline::SpawnedSubagentEntry;
using RunTimeline::TimelineDisplayRow;

namespace {

using RunBuilder = RunRecordBuilder;
const QDateTime origin = RunRecordBuilder::origin;

QStringList texts(const QList<TimelineDisplayRow> &rows)
{
    QStringList result;
    for (const TimelineDisplayRow &row : rows)
        result.append(row.text ? *row.text : u"<spawn "_s + row.spawnedAgent->nickname + u'>');
    return result;
}

SpawnedSubagentEntry subagent(const QString &nickname, qint64 atSecond)
{
    return { u"T-"_s + nickname, nickname, u"explorer"_s, {}, origin.addSecs(atSecond), std::nullopt, std::nullopt };
}

} // namespace

TEST(RunTimelineRows, GroupsReadsAndKeepsTheLastTimestamp)
{
    const AgentRunRecord run
        = RunBuilder().milestones({ u"Reading a.txt"_s, u"Reading b.txt"_s, u"Reading a.txt"_s }).record;
    const auto rows = RunTimelineRows::buildTimelineRows(run, false, {});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].text, u"Read 2 files"_s);
    EXPECT_EQ(rows[0].groupDetails, (QStringList{ u"Read a.txt"_s, u"Read b.txt"_s }));
    EXPECT_EQ(rows[0].id, u"group-file-read a.txt|read b.txt"_s);
    EXPECT_EQ(rows[0].collapseKey, u"file-read a.txt|read b.txt"_s);
    EXPECT_FALSE(rows[0].isLiveGroup);
    EXPECT_EQ(rows[0].timestamp, origin.addSecs(2)) << "the line that last joined the group";

    const auto live = RunTimelineRows::buildTimelineRows(run, true, {});
    EXPECT_EQ(texts(live), QStringList{ u"Reading 2 files"_s });
    EXPECT_TRUE(live[0].isLiveGroup);
}

TEST(RunTimelineRows, Table)
{
    const struct {
        const char *name;
        RunBuilder run;
        bool live;
        QStringList expected;
    } cases[] = {
        { "OnlyThinking", RunBuilder().milestones({ u"Thinking"_s, u"thinking hard"_s }), false, {} },
        { "SingleRead", RunBuilder().milestones({ u"Reading a.txt"_s }), false, { u"Read a.txt"_s } },
        { "SingleReadLive", RunBuilder().milestones({ u"Reading a.txt"_s }), true, { u"Reading a.txt"_s } },
        { "GroupClosedEarlierStaysPast",
            RunBuilder().milestones({ u"Reading a.txt"_s, u"Running tests"_s, u"Searching foo"_s }), true,
            { u"Read a.txt"_s, u"Running tests"_s, u"Searching 1 search"_s } },
        { "ExplorationTotals",
            RunBuilder().milestones(
                { u"Explored 3 files"_s, u"Explored 2 files"_s, u"Exploring 1 search"_s, u"Done here"_s }),
            false, { u"Read 5 files"_s, u"Searching 1 search"_s, u"Done here"_s } },
        { "EditingPrunedByEdited",
            RunBuilder().milestones({ u"Editing src/a.txt"_s, u"Editing src/b.txt"_s, u"Edited src/A.txt +3 -1"_s }),
            false, { u"Editing src/b.txt"_s, u"Edited src/A.txt +3 -1"_s } },
        { "ChatterAndPhaseWords",
            RunBuilder().milestones({ u"Both agents are done"_s, u"Summarizing"_s, u"Validating"_s }), false,
            { u"Validating"_s } },
        { "FailedRunErrors",
            RunBuilder(AgentRunStatus::Failed)
                .log(AgentRunLogKind::Stderr, u"error: one"_s)
                .log(AgentRunLogKind::Stderr, u"Build FAILED"_s)
                .log(AgentRunLogKind::Milestone, u"Running again"_s)
                .log(AgentRunLogKind::Stderr, u"error: two"_s)
                .log(AgentRunLogKind::Stderr, u"note: fine"_s),
            false, { u"Detected an error"_s, u"Running again"_s, u"Detected an error"_s } },
        { "CommandWaitingForApprovalIsNoFinishedCommand",
            RunBuilder().milestones({ u"Background terminal finished with ls"_s, u"Waiting for approval: touch m"_s }),
            true, { u"Background terminal finished with ls"_s, u"Waiting for approval: touch m"_s } },
        { "CompletedRunErrorsHidden", RunBuilder().log(AgentRunLogKind::Stderr, u"error: one"_s), false, {} },
    };
    for (const auto &c : cases)
        EXPECT_EQ(texts(RunTimelineRows::buildTimelineRows(c.run.record, c.live, {})), c.expected) << c.name;
}

TEST(RunTimelineRows, MergesConsecutiveTerminalRows)
{
    RunBuilder run;
    run.log(AgentRunLogKind::Command, u"npm test"_s)
        .log(AgentRunLogKind::Command, u"make"_s)
        .log(AgentRunLogKind::Command, u"ls -la"_s)
        .log(AgentRunLogKind::AssistantText, u"All good."_s)
        .log(AgentRunLogKind::Command, u"git push"_s);
    const auto rows = RunTimelineRows::buildTimelineRows(run.record, false, {});
    EXPECT_EQ(texts(rows), (QStringList{ u"Ran 3 terminal commands"_s, u"All good."_s, u"Ran terminal command"_s }));
    EXPECT_EQ(rows[0].terminalCommands, (QStringList{ u"npm test"_s, u"make"_s, u"ls -la"_s }));
    EXPECT_EQ(rows[0].id, u"terminal-group-text-c-E000-ran terminal command-text-c-E002-ran terminal command"_s);
    EXPECT_EQ(rows[0].timestamp, origin.addSecs(3));
    EXPECT_EQ(rows[2].id, u"text-c-E004-ran terminal command"_s) << "a single terminal row stays as it is";
}

TEST(RunTimelineRows, PlacesSpawnedSubagentsOfALiveRunByCreationTime)
{
    RunBuilder run(AgentRunStatus::Running);
    run.milestones({ u"Running a"_s, u"Running b"_s, u"Running c"_s, u"Reading x.txt"_s });
    const QList<SpawnedSubagentEntry> spawned{ subagent(u"Scout"_s, 3), subagent(u"Late"_s, 60) };
    const auto rows = RunTimelineRows::buildTimelineRows(run.record, true, spawned);
    EXPECT_EQ(texts(rows),
        (QStringList{ u"Running a"_s, u"Running b"_s, u"<spawn Scout>"_s, u"Running c"_s, u"Reading x.txt"_s,
            u"<spawn Late>"_s }));
    EXPECT_EQ(rows[2].id, u"spawn-T-Scout"_s);
    EXPECT_TRUE(rows[4].isLiveGroup) << "the open group is closed once, live, before the last spawn row";
    EXPECT_EQ(texts(RunTimelineRows::buildTimelineRows(run.record, false, spawned)).size(), 4)
        << "a finished run places no spawn rows";
}

TEST(RunTimelineRows, LiveRunGroupsOnlyItsNewestItems)
{
    RunBuilder run(AgentRunStatus::Running);
    for (int i = 0; i < 100; ++i)
        run.log(AgentRunLogKind::AssistantText, u"Step %1"_s.arg(i));
    const auto rows = RunTimelineRows::buildTimelineRows(run.record, true, {});
    ASSERT_EQ(rows.size(), 42);
    EXPECT_EQ(rows.first().text, u"Step 58"_s);
}

TEST(RunTimelineRows, SortsByTimeAndDropsMilestonesRepeatingTheSummary)
{
    RunBuilder run;
    run.milestones({ u"Running b"_s, u"Running a"_s, u"All tests pass."_s });
    run.record.logEntries[0].timestamp = origin.addSecs(9);
    run.record.logEntries[1].id = u"Z"_s;
    run.record.logEntries[2].timestamp = origin.addSecs(2);
    run.record.logEntries[2].id = u"A"_s;
    run.record.finalSummary = u"all tests  PASS."_s;
    EXPECT_EQ(texts(RunTimelineRows::buildTimelineRows(run.record, false, {})),
        (QStringList{ u"Running a"_s, u"Running b"_s }));
}

// A stored record keeps whole seconds, so the steps of one second have equal times: they keep the
// order of the log, whatever their (random) ids.
TEST(RunTimelineRows, StepsOfOneSecondKeepTheLogOrder)
{
    RunBuilder run;
    run.log(AgentRunLogKind::Command, u"cat notes/a.txt"_s)
        .log(AgentRunLogKind::Command, u"echo build"_s)
        .log(AgentRunLogKind::Command, u"rg needle"_s)
        .log(AgentRunLogKind::Milestone, u"Edited a.txt +1 -0"_s);
    const QStringList ids{ u"F3"_s, u"0A"_s, u"9C"_s, u"1B"_s };
    for (qsizetype i = 0; i < run.record.logEntries.size(); ++i) {
        run.record.logEntries[i].timestamp = origin.addSecs(5);
        run.record.logEntries[i].id = ids[i];
    }
    const QStringList shown = texts(RunTimelineRows::buildTimelineRows(run.record, false, {}));
    EXPECT_EQ(shown,
        (QStringList{ u"Read a.txt"_s, u"Ran terminal command"_s, u"Searched 1 search"_s, u"Edited a.txt +1 -0"_s }));
}

TEST(RunTimelineRows, VisibleRows)
{
    const AgentRunRecord run
        = RunBuilder()
              .milestones({ u"Reading a.txt"_s, u"Reading b.txt"_s, u"The fix is small."_s, u"Ran make"_s })
              .record;
    const auto rows = RunTimelineRows::buildTimelineRows(run, false, {});
    EXPECT_EQ(RunTimelineRows::visibleTimelineRows(rows, true, true), rows);
    EXPECT_TRUE(RunTimelineRows::visibleTimelineRows(rows, false, true).isEmpty());
    EXPECT_EQ(texts(RunTimelineRows::visibleTimelineRows(rows, false, false)),
        (QStringList{ u"Read 2 files"_s, u"Ran make"_s }));
    AgentRunRecord withSummary = run;
    withSummary.finalSummary = u":::writing{tone=calm}\n:::"_s;
    EXPECT_FALSE(RunTimelineRows::hasFinalSummary(withSummary)) << "a directive alone is no summary";
    withSummary.finalSummary = u" Done. "_s;
    EXPECT_TRUE(RunTimelineRows::hasFinalSummary(withSummary));
}

TEST(RunTimelineCache, KeyCoversTheLastEntryAndTheSpawnedList)
{
    AgentRunRecord run = RunBuilder().record;
    EXPECT_EQ(RunTimelineCache::timelineCacheKey(run, false, {}), u"RUN-1|completed|live:0|0||0|0|0||0.0"_s);
    run = RunBuilder(AgentRunStatus::Running).milestones({ u"Reading a.txt"_s }).record;
    run.logEntries[0].detailText = u"é"_s;
    const QString key = RunTimelineCache::timelineCacheKey(run, true, { subagent(u"Scout"_s, 3) });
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
    EXPECT_EQ(texts(first), (QStringList{ u"Running make"_s, u"Build passed."_s }));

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
