#include "model/run_timeline_rows.h"
#include "qt_test_printers.h"
#include "run_record_builder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using RunTimeline::SpawnPoint;
using RunTimeline::TimelineRow;
using RunTimelineRows::Extent;

namespace {

using RunBuilder = RunRecordBuilder;
const QDateTime origin = RunRecordBuilder::origin;

QStringList texts(const QList<TimelineRow> &rows)
{
    QStringList result;
    for (const TimelineRow &row : rows)
        result.append(row.text);
    return result;
}

SpawnPoint subagent(const QString &nickname, qint64 atSecond)
{
    return { u"T-"_s + nickname, nickname, u"explorer"_s, origin.addSecs(atSecond) };
}

RunBuilder &withDetail(RunBuilder &run, const QString &text, const QString &detail)
{
    run.log(AgentRunLogKind::AssistantText, text);
    run.record.logEntries.last().detailText = detail;
    return run;
}

} // namespace

// One builder serves the run view and the transcript page; before, each had its own, and the cases
// marked "page" or "run view" are those where one of them gave other rows.
TEST(RunTimelineRows, LogShapes)
{
    RunBuilder narration;
    withDetail(narration, u"Let me look"_s, u"Let me look at the parser"_s);
    narration.log(AgentRunLogKind::AssistantText, u"let  ME look at the PARSER"_s)
        .log(AgentRunLogKind::Milestone, u"Reading config"_s)
        .log(AgentRunLogKind::AssistantText, u"Let me look at the parser"_s);

    const struct {
        const char *name;
        RunBuilder run;
        bool live;
        QStringList expected;
    } cases[] = {
        { "Empty", RunBuilder(), false, {} },
        { "PhaseWordsLeftOut", RunBuilder().milestones({ u"  "_s, u"  Thinking "_s, u"Summarizing"_s, u"Running"_s }),
            false, { u"Running"_s } },
        { "SingleRead", RunBuilder().milestones({ u"Reading a.txt"_s }), false, { u"Read a.txt"_s } },
        { "SingleReadLive", RunBuilder().milestones({ u"Reading a.txt"_s }), true, { u"Reading a.txt"_s } },
        { "ReadsThenCommand", RunBuilder().milestones({ u"Reading a.txt"_s, u"Reading b.txt"_s, u"Ran git status"_s }),
            false, { u"Read 2 files"_s, u"Ran git status"_s } },
        // The page counted every read: "Read 2 files" over one listed file.
        { "AFileReadTwiceIsOneFile", RunBuilder().milestones({ u"Reading a.txt"_s, u"Reading a.txt"_s }), false,
            { u"Read a.txt"_s } },
        // The run view kept reads and searches apart and totalled exploration summaries by kind.
        { "ReadsSearchesAndSummariesMakeOneGroup",
            RunBuilder().milestones({ u"Explored 3 files"_s, u"Searching needle"_s, u"Reading a.txt"_s }), false,
            { u"Explored 4 files, 1 search"_s } },
        { "SearchWithoutPattern", RunBuilder().milestones({ u"Searching project"_s }), false,
            { u"Searched 1 search"_s } },
        { "PresentTenseSummaryAtTheEnd", RunBuilder().milestones({ u"Exploring 2 files"_s }), false,
            { u"Reading 2 files"_s } },
        // The run view kept "Searching" although a step followed.
        { "PresentTenseSummaryClosedByAStep", RunBuilder().milestones({ u"Exploring 2 searches"_s, u"Ran make"_s }),
            false, { u"Searched 2 searches"_s, u"Ran make"_s } },
        { "GroupClosedEarlierStaysPast",
            RunBuilder().milestones({ u"Reading a.txt"_s, u"Running tests"_s, u"Searching foo"_s }), true,
            { u"Read a.txt"_s, u"Running tests"_s, u"Searching 1 search"_s } },
        { "EditingPrunedByEdited",
            RunBuilder().milestones({ u"Editing src/a.txt"_s, u"Editing src/b.txt"_s, u"Edited src/A.txt +3 -1"_s }),
            false, { u"Editing src/b.txt"_s, u"Edited src/A.txt +3 -1"_s } },
        // The page read "edited <path> +a -d" anywhere in a line, in any case, so narration or a
        // line the run's edit tracking never writes became an edit group and hid the "Editing" row.
        { "OnlyTheTrackersEditedLineCounts",
            RunBuilder()
                .milestones({ u"Editing notes.md"_s, u"EDITED notes.md +3 -1"_s })
                .log(AgentRunLogKind::AssistantText, u"Then I edited notes.md +3 -1"_s),
            false, { u"Editing notes.md"_s, u"EDITED notes.md +3 -1"_s, u"Then I edited notes.md +3 -1"_s } },
        // The page left out every milestone that is no known step: a computer-use action, a refused
        // command, a background agent's news.
        { "MilestonesThatAreNoStepStay",
            RunBuilder().milestones({ u"Clicked in Files"_s, u"Permission denied: touch m"_s,
                u"Background agent finished: scan the tree"_s }),
            true,
            { u"Clicked in Files"_s, u"Permission denied: touch m"_s, u"Background agent finished: scan the tree"_s } },
        // The page kept coordinating narration; the run view dropped it, and a subagent's own line.
        { "ChatterLeftOutButASubagentsLineKept",
            RunBuilder()
                .milestones({ u"Both agents are done"_s, u"Subagent Scout is waiting on agent 2"_s })
                .log(AgentRunLogKind::AssistantText, u"Agent 2: finished"_s),
            true, { u"Subagent Scout is waiting on agent 2"_s } },
        // The run view repeated narration that came again later.
        { "NarrationOnce", narration, true, { u"Let me look at the parser"_s, u"Reading config"_s } },
        { "FailedRunErrors",
            RunBuilder(AgentRunStatus::Failed)
                .log(AgentRunLogKind::Stderr, u"error: one"_s)
                .log(AgentRunLogKind::Stderr, u"Build FAILED"_s)
                .log(AgentRunLogKind::Milestone, u"Running again"_s)
                .log(AgentRunLogKind::Stderr, u"error: two"_s)
                .log(AgentRunLogKind::Stderr, u"note: fine"_s)
                .log(AgentRunLogKind::Stdout, u"noise"_s),
            false, { u"Detected an error"_s, u"Running again"_s, u"Detected an error"_s } },
        { "CompletedRunErrorsHidden", RunBuilder().log(AgentRunLogKind::Stderr, u"error: one"_s), false, {} },
        { "TerminalRowsWithoutCommandsCountThemselves", RunBuilder().milestones({ u"Ran a"_s, u"Ran b"_s }), false,
            { u"Ran 2 terminal commands"_s } },
        { "CommandWaitingForApprovalIsNoFinishedCommand",
            RunBuilder().milestones({ u"Background terminal finished with ls"_s, u"Waiting for approval: touch m"_s }),
            true, { u"Background terminal finished with ls"_s, u"Waiting for approval: touch m"_s } },
        // The run view worded every other command "Ran terminal command" and every search alike.
        { "CommandsPhrased",
            RunBuilder()
                .log(AgentRunLogKind::Command, u"rg foo"_s)
                .log(AgentRunLogKind::Command, u"grep -r"_s)
                .log(AgentRunLogKind::Command, u"apply_patch <<EOF"_s)
                .log(AgentRunLogKind::Command, u"git status"_s),
            false, { u"Searched 2 searches"_s, u"Editing files"_s, u"Background terminal finished with git"_s } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(texts(RunTimelineRows::buildTimelineRows(c.run.record, c.live, {})), c.expected) << c.name;
}

TEST(RunTimelineRows, ItemsOfAFailedRunsLog)
{
    RunBuilder failed(AgentRunStatus::Failed);
    failed.log(AgentRunLogKind::Command, u"rg foo"_s)
        .log(AgentRunLogKind::Command, u"grep -n"_s)
        .log(AgentRunLogKind::Command, u"git status"_s)
        .log(AgentRunLogKind::Command, u"git log"_s)
        .log(AgentRunLogKind::Stdout, u"noise"_s)
        .log(AgentRunLogKind::Stderr, u"error: a"_s)
        .log(AgentRunLogKind::Stderr, u"Failed: b"_s)
        .log(AgentRunLogKind::Stderr, u"codex_core::util: custom tool call output is missing for call id: 1 error"_s)
        .log(AgentRunLogKind::Milestone, u"Reading config"_s);
    const auto items = RunTimelineRows::timelineItems(failed.record, false, Extent::All);
    QStringList shown;
    for (const auto &item : items)
        shown.append(item.text);
    EXPECT_EQ(shown,
        (QStringList{ u"Searched for foo"_s, u"Searching project"_s, u"Background terminal finished with git"_s,
            u"Background terminal finished with git"_s, u"Detected an error"_s, u"Reading config"_s }));
    EXPECT_EQ(items[2].terminalCommands, QStringList{ u"git status"_s });
    EXPECT_EQ(items[3].terminalCommands, QStringList{ u"git log"_s });
    EXPECT_EQ(items[3].id, u"c-E003"_s);
    EXPECT_TRUE(items[4].isError);
    EXPECT_EQ(items[4].logPosition, 5);
    EXPECT_TRUE(RunTimelineRows::timelineItems(AgentRunRecord{}, false, Extent::All).isEmpty());
}

TEST(RunTimelineRows, GroupsKeepTheirLinesKeysAndLastTimestamp)
{
    const AgentRunRecord run
        = RunBuilder().milestones({ u"Reading a.txt"_s, u"Reading b.txt"_s, u"Reading a.txt"_s }).record;
    const auto rows = RunTimelineRows::buildTimelineRows(run, false, {});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].text, u"Read 2 files"_s);
    EXPECT_EQ(rows[0].details, (QStringList{ u"Read a.txt"_s, u"Read b.txt"_s }));
    EXPECT_EQ(rows[0].id, u"group-file-read a.txt|read b.txt"_s);
    EXPECT_EQ(rows[0].collapseKey, u"file-read a.txt|read b.txt"_s);
    EXPECT_FALSE(rows[0].isLiveGroup);
    EXPECT_EQ(rows[0].timestamp, origin.addSecs(3)) << "the line that last joined the group";
    EXPECT_EQ(rows[0].logPosition, 2);

    const auto live = RunTimelineRows::buildTimelineRows(run, true, {});
    EXPECT_EQ(texts(live), QStringList{ u"Reading 2 files"_s });
    EXPECT_TRUE(live[0].isLiveGroup);

    const auto mixed = RunTimelineRows::buildTimelineRows(
        RunBuilder().milestones({ u"Searching needle"_s, u"Reading a.txt"_s }).record, false, {});
    EXPECT_EQ(mixed[0].collapseKey, u"explore-searched for needle|read a.txt"_s);
    const auto search
        = RunTimelineRows::buildTimelineRows(RunBuilder().milestones({ u"Searching project"_s }).record, false, {});
    EXPECT_EQ(search[0].details, QStringList{ u"Searched for project"_s });
    const auto totals
        = RunTimelineRows::buildTimelineRows(RunBuilder().milestones({ u"Explored 3 files"_s }).record, false, {});
    EXPECT_TRUE(totals[0].details.isEmpty());
    EXPECT_FALSE(totals[0].collapseKey) << "a total lists nothing to open";
}

TEST(RunTimelineRows, EditedRowsCarryTheirLine)
{
    const auto rows = RunTimelineRows::buildTimelineRows(
        RunBuilder().milestones({ u"Edited src/a.txt +3 -1"_s, u"edited b.txt +1 -0"_s, u"Ran make"_s }).record, false,
        {});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].edited, (RunLog::EditedLogLine{ u"src/a.txt"_s, 3, 1 }));
    EXPECT_FALSE(rows[1].edited) << "the tracker writes the line with a capital E";
    EXPECT_FALSE(rows[2].edited);
}

TEST(RunTimelineRows, MergesConsecutiveTerminalRows)
{
    RunBuilder run(AgentRunStatus::Failed);
    run.log(AgentRunLogKind::Command, u"npm test"_s)
        .log(AgentRunLogKind::Command, u"make"_s)
        .log(AgentRunLogKind::Command, u"ls -la"_s)
        .log(AgentRunLogKind::AssistantText, u"All good."_s)
        .log(AgentRunLogKind::Command, u"git push"_s)
        .log(AgentRunLogKind::Milestone, u"Ran a"_s)
        .log(AgentRunLogKind::Stderr, u"error: push rejected"_s)
        .log(AgentRunLogKind::Milestone, u"Ran b"_s);
    const auto rows = RunTimelineRows::buildTimelineRows(run.record, false, {});
    EXPECT_EQ(texts(rows),
        (QStringList{ u"Ran 3 terminal commands"_s, u"All good."_s, u"Ran terminal command"_s, u"Detected an error"_s,
            u"Ran b"_s }));
    EXPECT_EQ(rows[0].terminalCommands, (QStringList{ u"npm test"_s, u"make"_s, u"ls -la"_s }));
    EXPECT_EQ(rows[0].id,
        u"terminal-group-text-c-E000-background terminal finished with command-text-c-E002-background terminal "
        "finished with command"_s);
    EXPECT_EQ(rows[0].timestamp, origin.addSecs(3));
    EXPECT_EQ(rows[2].terminalCommands, QStringList{ u"git push"_s }) << "the commands it knows are what it counts";
    EXPECT_EQ(rows[4].id, u"text-m-E007-ran b"_s) << "a single terminal row stays as it is";
    EXPECT_TRUE(rows[3].isError);
}

// A command's line carries the whole command it may cut short. A denied command keeps it on its
// row, in the line's own words even when the command holds words that would make another step of it
// ("results"), and so does one the user allowed, whose row is its step (the command entry of what
// ran is that step); any other finished one leaves it to the command entry, which lists it once.
TEST(RunTimelineRows, ACommandsLineKeepsTheWholeCommand)
{
    const QString denied = u"cat results.txt && rm -rf "_s + QString(140, u'd');
    const QString allowed = u"mkdir -p "_s + QString(140, u'a');
    const QString finished = u"touch "_s + QString(140, u'f');
    RunBuilder run(AgentRunStatus::Completed);
    const auto line = [&](const QString &text, const QString &command) {
        run.log(AgentRunLogKind::Milestone, text + command.left(117) + u"..."_s);
        run.record.logEntries.last().detailText = command;
    };
    line(u"Permission denied: "_s, denied);
    line(u"Allowed and ran: "_s, allowed);
    run.log(AgentRunLogKind::Command, allowed);
    line(u"Background terminal finished with "_s, finished);
    run.log(AgentRunLogKind::Command, finished);
    const auto rows = RunTimelineRows::buildTimelineRows(run.record, false, {});
    ASSERT_EQ(texts(rows),
        (QStringList{ u"Permission denied: "_s + denied.left(117) + u"..."_s,
            u"Allowed and ran: "_s + allowed.left(117) + u"..."_s, u"Ran terminal command"_s }));
    EXPECT_EQ(rows[0].terminalCommands, QStringList{ denied });
    EXPECT_EQ(rows[1].terminalCommands, QStringList{ allowed });
    EXPECT_EQ(rows[2].terminalCommands, QStringList{ finished });
}

TEST(RunTimelineRows, PlacesSpawnedSubagentsByCreationTime)
{
    RunBuilder run(AgentRunStatus::Running);
    run.milestones({ u"Running a"_s, u"Running b"_s, u"Running c"_s, u"Reading x.txt"_s });
    const QList<SpawnPoint> spawned{ subagent(u"Late"_s, 60), subagent(u"b"_s, 3), subagent(u"Zed"_s, 3) };
    const auto rows = RunTimelineRows::buildTimelineRows(run.record, true, spawned);
    EXPECT_EQ(texts(rows),
        (QStringList{ u"Running a"_s, u"Running b"_s, u"Spawned Zed (explorer)"_s, u"Spawned b (explorer)"_s,
            u"Running c"_s, u"Reading x.txt"_s, u"Spawned Late (explorer)"_s }));
    EXPECT_EQ(rows[2].id, u"spawn-T-Zed"_s);
    EXPECT_EQ(rows[2].spawnedIndex, 2) << "the subagent's place in the list given";
    EXPECT_EQ(rows[3].spawnedIndex, 1);
    EXPECT_EQ(rows[2].logPosition, 2);
    EXPECT_TRUE(rows[5].isLiveGroup) << "the open group is closed once, live, before the last spawn row";
    EXPECT_EQ(rows[6].logPosition, 4);

    // The run view placed no subagent of a finished run.
    EXPECT_EQ(texts(RunTimelineRows::buildTimelineRows(run.record, false, spawned)).size(), 7);

    const auto unmerged
        = RunTimelineRows::buildTimelineRows(RunBuilder().milestones({ u"Reading a.txt"_s, u"Reading b.txt"_s }).record,
            false, { subagent(u"After"_s, 60) });
    EXPECT_EQ(texts(unmerged), (QStringList{ u"Read a.txt"_s, u"Read b.txt"_s, u"Spawned After (explorer)"_s }))
        << "groups close before every item while a subagent is unplaced";
}

TEST(RunTimelineRows, ExtentOfALongRun)
{
    RunBuilder live(AgentRunStatus::Running);
    for (int i = 0; i < 100; ++i)
        live.log(AgentRunLogKind::AssistantText, u"Step %1"_s.arg(i));
    const auto rows = RunTimelineRows::buildTimelineRows(live.record, true, {});
    ASSERT_EQ(rows.size(), 42);
    EXPECT_EQ(rows.first().text, u"Step 58"_s);
    EXPECT_EQ(RunTimelineRows::buildTimelineRows(live.record, true, {}, Extent::All).size(), 100);

    RunBuilder finished;
    for (int i = 0; i < 60; ++i)
        finished.log(AgentRunLogKind::Command, i < 10 ? u"rg term%1"_s.arg(i) : u"make step%1"_s.arg(i));
    const auto shortened = RunTimelineRows::timelineItems(finished.record, false, Extent::Shortened);
    ASSERT_EQ(shortened.size(), 56);
    EXPECT_EQ(shortened[9].text, u"Searched for term9"_s);
    EXPECT_EQ(shortened[10].terminalCommands, QStringList{ u"make step14"_s }) << "then the last 46 positions";
    EXPECT_EQ(RunTimelineRows::timelineItems(finished.record, false, Extent::LiveWindow).size(), 60);

    RunBuilder explored;
    for (int i = 0; i < 80; ++i)
        explored.log(AgentRunLogKind::Milestone, i < 70 ? u"Explored %1 files"_s.arg(i + 1) : u"Ran step %1"_s.arg(i));
    EXPECT_EQ(RunTimelineRows::timelineItems(explored.record, false, Extent::Shortened).size(), 70)
        << "every exploration item stays; the surplus is dropped from the others";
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
        (QStringList{ u"Read a.txt"_s, u"Background terminal finished with command"_s, u"Searched 1 search"_s,
            u"Edited a.txt +1 -0"_s }));
}

TEST(RunTimelineRows, VisibleRows)
{
    const AgentRunRecord run
        = RunBuilder(AgentRunStatus::Failed)
              .milestones({ u"Reading a.txt"_s, u"Reading b.txt"_s, u"The fix is small."_s, u"Ran make"_s })
              .log(AgentRunLogKind::Stderr, u"error: x"_s)
              .record;
    const QList<SpawnPoint> spawned{ subagent(u"Scout"_s, 0) };
    const auto rows = RunTimelineRows::buildTimelineRows(run, false, spawned);
    EXPECT_EQ(RunTimelineRows::visibleTimelineRows(rows, true, true), rows);
    EXPECT_TRUE(RunTimelineRows::visibleTimelineRows(rows, false, true).isEmpty());
    EXPECT_EQ(texts(RunTimelineRows::visibleTimelineRows(rows, false, false)),
        (QStringList{ u"Spawned Scout (explorer)"_s, u"Read 2 files"_s, u"Ran make"_s, u"Detected an error"_s }));
    AgentRunRecord withSummary = run;
    withSummary.finalSummary = u":::writing{tone=calm}\n:::"_s;
    EXPECT_FALSE(RunTimelineRows::hasFinalSummary(withSummary)) << "a directive alone is no summary";
    withSummary.finalSummary = u" Done. "_s;
    EXPECT_TRUE(RunTimelineRows::hasFinalSummary(withSummary));
}
