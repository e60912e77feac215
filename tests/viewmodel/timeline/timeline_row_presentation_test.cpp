#include "model/run_timeline_rows.h"
#include "model/run_timeline_text.h"
#include "runs/run_keys.h"
#include "timeline_test_support.h"
#include "viewmodel/timeline/timeline_row_presentation.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace TimelineRowPresentation;
using RunTimeline::TimelineRow;
using TimelineTest::RunBuilder;

namespace {

// Presents rows of a record with the given view state and held diffs, as the run view does.
struct Presenter {
    AgentRunRecord record;
    QList<RunTimeline::SpawnedSubagentEntry> spawned;
    bool isLive = false;
    ViewState state;
    InlineDiffs diffs;

    QList<Row> rows(const QList<TimelineRow> &source) const
    {
        const RunEditedEntries entries(record, record.editedFiles, source);
        const QString newest = source.isEmpty() ? QString() : source.constLast().id;
        return presentRows(source, { record, spawned, isLive, newest, entries, state, diffs });
    }
    Row row(const TimelineRow &source) const { return rows({ source }).constFirst(); }
    QList<Row> built() const { return rows(RunTimelineRows::buildTimelineRows(record, isLive, {})); }
};

// A text row as the timeline builds it.
TimelineRow textRow(const QString &id, const QString &text)
{
    TimelineRow row;
    row.id = id;
    row.text = text;
    row.edited = RunTimelineText::parseEditedSummaryLine(text);
    return row;
}

TimelineRow groupRow(bool live, std::optional<QString> key)
{
    TimelineRow row = textRow(u"group-1"_s, live ? u"Reading 2 files"_s : u"Read 2 files"_s);
    row.details = { u"Read a.txt"_s, u"Read b.txt"_s };
    row.isLiveGroup = live;
    row.collapseKey = std::move(key);
    return row;
}

TEST(TimelineRowPresentation, PicksTheViewOfEachRow)
{
    Presenter p;
    p.record = RunBuilder().record;
    struct Case {
        const char *text;
        Kind kind;
    };
    const Case cases[] = {
        { "Summarizing changes", Kind::FinalMessageDivider },
        { "summarizing", Kind::FinalMessageDivider },
        { "I think the parser drops the last line.", Kind::Markdown },
        { "Clicked in Files", Kind::Markdown }, // computer-use steps are prose
        { "Ran make test", Kind::Icon },
        { "Edited parser.c +1 -2", Kind::EditedFile },
        { "Detected an error", Kind::Icon },
    };
    for (const Case &c : cases)
        EXPECT_EQ(p.row(textRow(u"text-1"_s, QString::fromUtf8(c.text))).kind, c.kind) << c.text;

    p.spawned = { RunTimeline::SpawnedSubagentEntry{ u"T-1"_s, u"Scout"_s, u"explorer"_s, {}, {}, {}, {} } };
    TimelineRow spawn;
    spawn.id = u"spawn-1"_s;
    spawn.text = u"Spawned Scout (explorer)"_s;
    spawn.spawnedIndex = 0;
    EXPECT_EQ(p.row(spawn).kind, Kind::SpawnedAgent);
    EXPECT_EQ(p.row(spawn).text, u"Scout"_s);
    EXPECT_EQ(p.row(spawn).agent->id, u"T-1"_s);

    TimelineRow empty;
    empty.id = u"text-2"_s;
    EXPECT_EQ(p.row(empty).kind, Kind::Nothing);

    const Row warning = p.row(textRow(u"text-3"_s, u" DETECTED AN ERROR "_s));
    EXPECT_TRUE(warning.isWarning);
    EXPECT_FALSE(p.row(textRow(u"text-4"_s, u"Ran make"_s)).isWarning);
    EXPECT_EQ(p.row(textRow(u"text-5"_s, u"Clicked in Files"_s)).applicationName, u"Files"_s);
}

TEST(TimelineRowPresentation, GroupsOpenByTheirOwnSet)
{
    Presenter p;
    p.record = RunBuilder(AgentRunStatus::Running).record;
    // A live group is open unless closed; without a key it cannot be toggled and stays open.
    EXPECT_TRUE(p.row(groupRow(true, u"file-a.txt|b.txt"_s)).isOpen);
    EXPECT_TRUE(p.row(groupRow(true, std::nullopt)).isOpen);
    EXPECT_FALSE(p.row(groupRow(true, std::nullopt)).canToggle);
    // A finished group is closed unless opened; closing it while live does not carry over.
    p.state.collapsedLiveTimelineGroups.insert(u"file-a.txt|b.txt"_s);
    EXPECT_FALSE(p.row(groupRow(true, u"file-a.txt|b.txt"_s)).isOpen);
    EXPECT_FALSE(p.row(groupRow(false, u"file-a.txt|b.txt"_s)).isOpen);
    p.state.expandedTimelineGroups.insert(u"file-a.txt|b.txt"_s);
    const Row finished = p.row(groupRow(false, u"file-a.txt|b.txt"_s));
    EXPECT_EQ(finished.kind, Kind::FinishedGroup);
    EXPECT_TRUE(finished.isOpen);
    EXPECT_EQ(finished.symbol, u"book.closed"_s);
    EXPECT_EQ(finished.details, (QStringList{ u"Read a.txt"_s, u"Read b.txt"_s }));
}

TEST(TimelineRowPresentation, TerminalRowsOpenByTheirIdAcrossRebuilds)
{
    Presenter p;
    p.record = RunBuilder().command(u"make test"_s).command(u"ctest"_s).record;
    const QList<Row> before = p.built();
    ASSERT_EQ(before.size(), 1);
    EXPECT_EQ(before[0].kind, Kind::TerminalCommands);
    EXPECT_FALSE(before[0].isOpen);
    p.state.expandedTerminalRows.insert(before[0].id);
    p.record.logEntries.append(
        { u"X"_s, TimelineTest::origin.addSecs(99), AgentRunLogKind::Milestone, u"Thinking"_s, std::nullopt });
    const QList<Row> after = p.built();
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].id, before[0].id);
    EXPECT_TRUE(after[0].isOpen);
}

TEST(TimelineRowPresentation, EditedRowsMatchTheirRecordedFile)
{
    Presenter p;
    p.record = RunBuilder()
                   .edited(u"/w/src/a/util.c"_s, 3, 1)
                   .edited(u"/w/src/b/util.c"_s, 7, -2)
                   .edited(u"/w/README.md"_s, 1, 0)
                   .record;
    // An "Editing " row matches its own file by path, also when another file has its name.
    const Row editing = p.row(textRow(u"text-9"_s, u"Editing /w/src/b/util.c"_s));
    EXPECT_EQ(editing.kind, Kind::EditedFile);
    EXPECT_EQ(editing.filePath, u"/w/src/b/util.c"_s);
    EXPECT_EQ(editing.expansionKey, u"timeline-fallback|text-9|/w/src/b/util.c"_s);
    EXPECT_EQ(editing.deletions, 0); // negative counts show as 0
    EXPECT_TRUE(editing.canToggle);
    // A parsed line has no path: it matches the first file of its name.
    const Row parsed = p.row(textRow(u"text-10"_s, u"Edited util.c +4 -4"_s));
    EXPECT_EQ(parsed.filePath, u"/w/src/a/util.c"_s);
    EXPECT_EQ(parsed.expansionKey, u"timeline|text-10|/w/src/a/util.c"_s);
    EXPECT_EQ(parsed.additions, 4);
    // No recorded file of the name: a static row.
    const Row unknown = p.row(textRow(u"text-11"_s, u"Edited other.c +1 -1"_s));
    EXPECT_EQ(unknown.kind, Kind::EditedFile);
    EXPECT_FALSE(unknown.canToggle);
    EXPECT_TRUE(unknown.expansionKey.isEmpty());
}

TEST(TimelineRowPresentation, InlineDiffOfAnOpenRow)
{
    Presenter p;
    p.record = RunBuilder().edited(u"/w/a.c"_s, 1, 0).record;
    const QString key = RunKeys::trimmedPairKey(u"RUN-1"_s, u"/w/a.c"_s);
    const TimelineRow source = textRow(u"text-1"_s, u"Edited a.c +1 -0"_s);
    EXPECT_EQ(p.row(source).diffState, InlineDiffState::None); // closed
    p.state.expandedTimelineEditedFiles.insert(u"timeline|text-1|/w/a.c"_s);
    EXPECT_EQ(p.row(source).diffState, InlineDiffState::Unavailable);
    p.diffs.loadingKeys.insert(key);
    EXPECT_EQ(p.row(source).diffState, InlineDiffState::Loading);
    QList<GitDiffLine> lines;
    for (int i = 0; i < 400; ++i)
        lines.append({ QString::number(i), GitDiffLine::Kind::addition(), std::nullopt, i, u"x"_s, std::nullopt });
    p.diffs.loadingKeys.clear();
    p.diffs.linesByKey.insert(key, lines);
    const Row open = p.row(source);
    EXPECT_EQ(open.diffState, InlineDiffState::Lines);
    EXPECT_EQ(open.diffLines.size(), inlineDiffLineLimit);
    p.record.editedFiles[0].tooLargeToRenderInline = true;
    EXPECT_EQ(p.row(source).diffState, InlineDiffState::TooLarge);
}

TEST(TimelineRowPresentation, WorkedEntriesHaveKeysOfTheirOwn)
{
    Presenter p;
    p.record = RunBuilder().edited(u"/w/src/a.c"_s, 2, 1).record;
    const RunEditedEntries entries(p.record, p.record.editedFiles, {});
    const auto unmentioned = entries.unmentionedEditedEntries();
    ASSERT_EQ(unmentioned.size(), 1);
    const Row worked
        = presentWorkedEntry(unmentioned[0], { p.record, p.spawned, false, {}, entries, p.state, p.diffs });
    EXPECT_EQ(worked.kind, Kind::WorkedEditedFile);
    EXPECT_EQ(worked.expansionKey, u"worked-fallback|file-/w/src/a.c|a.c"_s);
    // A file known only from snapshots has no recorded file: no chevron, no toggle.
    AgentRunRecord snapshotsOnly = RunBuilder().record;
    const RunEditedEntries fromSnapshots(snapshotsOnly, { { u"/w/b.c"_s, 1, 1, false } }, {});
    const Row unknown = presentWorkedEntry(fromSnapshots.unmentionedEditedEntries().constFirst(),
        { snapshotsOnly, p.spawned, false, {}, fromSnapshots, p.state, p.diffs });
    EXPECT_FALSE(unknown.canToggle);
}

TEST(TimelineRowPresentation, NewestRowOfALiveRunIsWordedAsGoingOn)
{
    Presenter p;
    p.record = RunBuilder(AgentRunStatus::Running).milestones({ u"Ran make"_s, u"Looked at the window"_s }).record;
    p.isLive = true;
    const QList<Row> live = p.built();
    ASSERT_FALSE(live.isEmpty());
    EXPECT_EQ(live.constLast().text, u"Looking at the window"_s);
    p.isLive = false;
    EXPECT_EQ(p.built().constLast().text, u"Looked at the window"_s);
}

} // namespace
