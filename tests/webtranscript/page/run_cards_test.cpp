// The native cards around the page, as logic: the run reasoning card (its header, its rows and
// their open state) and the run changes card (totals, action, file rows with the "+N more files"
// line, inline diffs from the timeline host).

#include "item_model_tester.h"
#include "page_fixtures.h"
#include "qt_test_printers.h"
#include "ui/webtranscript/run_changes_card_model.h"
#include "ui/webtranscript/run_reasoning_card_model.h"
#include "virtual_clock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace PageFixtures;

namespace {

AgentRunValue value(const AgentRunRecord &run)
{
    return AgentRunValue{ SharedValue<AgentRunRecord>(run) };
}

AgentRunRecord runWithSteps(AgentRunStatus status)
{
    AgentRunRecord run = record(u"RUN"_s, status);
    run.logEntries = { { u"L1"_s, started, AgentRunLogKind::Command, u"rg -n parse src"_s, {} },
        { u"L2"_s, started.addSecs(5), AgentRunLogKind::Milestone, u"Reading src/parser.cpp"_s, {} } };
    run.currentActivity = AgentActivityLabel::Reading;
    return run;
}

QList<AgentRunEditedFile> files(int count)
{
    QList<AgentRunEditedFile> made;
    for (int i = 0; i < count; ++i)
        made.append({ u"/repo/src/file_%1.cpp"_s.arg(i), 2, 1, false });
    return made;
}

} // namespace

TEST(RunReasoningCard, HeaderFollowsWhetherTheRunWorks)
{
    const QDateTime now = started.addSecs(65);
    struct Case {
        const char *name;
        bool isLive;
        QString finalSummary;
        std::optional<double> duration;
        std::optional<QDateTime> finishedAt;
        QString header;
        QString activity;
    };
    const Case cases[] = {
        { "Working", true, {}, {}, {}, u"Working for 1m 5s"_s, u"Reading"_s },
        { "LiveWithAnAnswer", true, u"Done."_s, {}, {}, u"Worked for 1m 5s"_s, {} },
        { "BlankAnswerIsNone", true, u" \n "_s, {}, {}, u"Working for 1m 5s"_s, u"Reading"_s },
        { "RecordedDuration", false, u"Done."_s, 125.9, started.addSecs(9), u"Worked for 2m 5s"_s, {} },
        { "FinishedAt", false, {}, {}, started.addSecs(3725), u"Worked for 62m 5s"_s, {} },
        { "LiveAnswerCountsUpWithoutAnEnd", true, u"Done."_s, {}, {}, u"Worked for 1m 5s"_s, {} },
        { "HistoryWithoutADuration", false, u"Done."_s, {}, {}, u"Worked"_s, {} },
        { "NotANumber", false, {}, std::nan(""), {}, u"Worked for 0m 0s"_s, {} },
    };
    for (const Case &c : cases) {
        AgentRunRecord run = runWithSteps(AgentRunStatus::Running);
        run.finalSummary = c.finalSummary;
        run.durationSeconds = c.duration;
        run.finishedAt = c.finishedAt;
        RunReasoningCardModel model;
        model.setRun(value(run));
        model.setLive(c.isLive);
        model.setNow(now);
        EXPECT_EQ(model.workedDuration(), c.header) << c.name;
        EXPECT_EQ(model.activityWord(), c.activity) << c.name;
    }
    // A start in the future counts as no time at all.
    AgentRunRecord early = runWithSteps(AgentRunStatus::Running);
    early.startedAt = now.addSecs(30);
    EXPECT_EQ(RunReasoningCardModel::workedDurationText(early, true, true, now), u"Working for 0m 0s"_s);
}

TEST(RunReasoningCard, RowsOpenByTheirLiveStateUntilTheUserChooses)
{
    RunReasoningCardModel model;
    ItemModelTester tester(&model);
    model.setRun(value(runWithSteps(AgentRunStatus::Running)));
    model.setLive(true);
    ASSERT_GT(model.rowCount(), 0);
    int withDetails = -1;
    for (int i = 0; i < model.rowCount(); ++i) {
        if (model.index(i).data(RunReasoningCardModel::HasDetailsRole).toBool())
            withDetails = i;
    }
    ASSERT_GE(withDetails, 0) << "the command step has details";
    const QModelIndex row = model.index(withDetails);
    const bool liveOpen = row.data(RunReasoningCardModel::IsExpandedRole).toBool();
    EXPECT_TRUE(liveOpen) << "a live row with details opens by itself";

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.toggleRow(row.data(RunReasoningCardModel::RowIDRole).toString());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(model.index(withDetails).data(RunReasoningCardModel::IsExpandedRole).toBool());
    // The choice outlasts the row's live state.
    AgentRunRecord finished = runWithSteps(AgentRunStatus::Completed);
    model.setRun(value(finished));
    model.setLive(false);
    for (int i = 0; i < model.rowCount(); ++i) {
        if (model.index(i).data(RunReasoningCardModel::RowIDRole) == row.data(RunReasoningCardModel::RowIDRole)) {
            EXPECT_FALSE(model.index(i).data(RunReasoningCardModel::IsExpandedRole).toBool());
        }
    }
}

TEST(RunReasoningCard, EmptyRunsShowTheirPlaceholderState)
{
    RunReasoningCardModel model;
    model.setRun(value(record(u"EMPTY"_s, AgentRunStatus::Running)));
    model.setLive(true);
    model.setRun(value([] {
        AgentRunRecord run = record(u"EMPTY"_s, AgentRunStatus::Running);
        run.finalSummary = u"All done"_s;
        return run;
    }()));
    EXPECT_FALSE(model.isWorking()) << "a live run with a final answer no longer works";
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(RunChangesCard, TotalsTitleAndMoreFiles)
{
    AgentRunRecord run = record(u"RUN"_s);
    run.editedFiles = files(30);
    run.editedFiles[0].additions = -4;
    RunChangesCardModel model;
    ItemModelTester tester(&model);
    model.setRun(value(run));
    EXPECT_EQ(model.title(), u"30 files changed"_s);
    EXPECT_EQ(model.additions(), 29 * 2) << "a negative count adds nothing";
    EXPECT_EQ(model.rowCount(), 24);
    EXPECT_EQ(model.moreFilesText(), u"+6 more files"_s);
    EXPECT_EQ(model.index(0).data(RunChangesCardModel::AdditionsRole).toLongLong(), 0);
    EXPECT_EQ(model.index(1).data(RunChangesCardModel::DisplayNameRole).toString(), u"file_1.cpp"_s);

    EXPECT_EQ(RunChangesCardModel::moreFilesText(25), u"+1 more file"_s);
    EXPECT_EQ(RunChangesCardModel::moreFilesText(24), QString());
    run.fileSummary = { 3, 10, 2 };
    EXPECT_EQ(RunChangesCardModel::summaryTotals(run).files, 3) << "a recorded summary wins";
    run.fileSummary = {};
    EXPECT_EQ(RunChangesCardModel::summaryTotals(run).files, 30) << "a summary of no files falls back";
    run.editedFiles = files(1);
    model.setRun(value(run));
    EXPECT_EQ(model.title(), u"1 file changed"_s);
    run.editedFiles.clear();
    model.setRun(value(run));
    EXPECT_EQ(model.title(), u"0 files changed"_s);
}

TEST(RunChangesCard, ActionFollowsTheRunAndTheWindow)
{
    using Control = RunChangesCardModel::ActionControl;
    struct Case {
        const char *name;
        bool undone;
        std::optional<QString> baseline;
        std::optional<QString> finalRef;
        bool snapshots;
        QString inFlight;
        Control control;
    };
    const Case cases[] = {
        { "Undo", false, u"abc"_s, {}, false, {}, Control::Undo },
        { "UndoFromSnapshots", false, {}, {}, true, {}, Control::Undo },
        { "NothingToUndoWith", false, u"  "_s, {}, false, {}, Control::None },
        { "Redo", true, {}, u"def"_s, false, {}, Control::Redo },
        { "UndidWithoutAFinalRef", true, {}, u"\n"_s, false, {}, Control::Undid },
        { "Undoing", false, u"abc"_s, {}, false, u"undo"_s, Control::Undoing },
        { "Redoing", true, {}, u"def"_s, false, u"redo"_s, Control::Redoing },
    };
    for (const Case &c : cases) {
        AgentRunRecord run = record(u"RUN"_s);
        run.wereChangesUndone = c.undone;
        run.diffBaselineRef = c.baseline;
        run.diffFinalRef = c.finalRef;
        if (c.snapshots)
            run.persistedPreEditSnapshotsByPath = QHash<QString, FileUndoSnapshot>{ { u"/a"_s, {} } };
        EXPECT_EQ(RunChangesCardModel::actionControlFor(run, c.inFlight), c.control) << c.name;
    }
}

TEST(RunChangesCard, OpeningAFileAsksTheHostAndShowsItsLines)
{
    VirtualClock clock;
    TimelineHost host(clock);
    QSignalSpy requested(&host, &TimelineHost::runFileDiffRequested);
    AgentRunRecord run = record(u" RUN "_s);
    run.editedFiles = { { u"/repo/a.cpp "_s, 1, 1, false }, { u"/repo/big.bin"_s, 1, 0, true } };
    run.diffBaselineRef = u"base"_s;
    run.diffFinalRef = u"final"_s;
    RunChangesCardModel model;
    ItemModelTester tester(&model);
    model.setRun(value(run));
    model.setHost(&host);

    const QString key = model.index(0).data(RunChangesCardModel::ExpansionKeyRole).toString();
    EXPECT_EQ(key, u" RUN |/repo/a.cpp "_s) << "the expansion key keeps the white space";
    EXPECT_TRUE(model.toggleInlineDiff(key));
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.at(0).at(2).toString(), u"base"_s);

    const QString diffKey = u"RUN|/repo/a.cpp"_s; // trimmed, as the host keys diffs
    host.setRunDiffs({}, { diffKey });
    EXPECT_EQ(model.index(0).data(RunChangesCardModel::DiffStateRole).value<RunChangesCardModel::DiffState>(),
        RunChangesCardModel::DiffState::Loading);
    {
        // The open file's lines are one model, fed as the host's diff arrives.
        auto *shown = qobject_cast<InlineDiffModel *>(
            model.index(0).data(RunChangesCardModel::DiffLinesRole).value<QObject *>());
        ASSERT_TRUE(shown);
        ItemModelTester linesTester(shown);
        QList<GitDiffLine> lines;
        for (int i = 0; i < 500; ++i)
            lines.append({ QString::number(i), GitDiffLine::Kind::addition(), {}, i, u"line"_s, {} });
        host.setRunDiffs({ { diffKey, lines } }, {});
        const QModelIndex open = model.index(0);
        EXPECT_EQ(open.data(RunChangesCardModel::DiffStateRole).value<RunChangesCardModel::DiffState>(),
            RunChangesCardModel::DiffState::Lines);
        EXPECT_EQ(open.data(RunChangesCardModel::DiffLinesRole).value<QObject *>(), shown);
        EXPECT_EQ(shown->rowCount(), 170);
        EXPECT_EQ(open.data(RunChangesCardModel::DiffHeightRole).toInt(), 220);
        host.setRunDiffs({ { diffKey, lines.first(2) } }, {});
        EXPECT_EQ(shown->rowCount(), 2);
        EXPECT_EQ(shown->index(1).data(InlineDiffModel::TextRole).toString(), u"line"_s);
    }

    // A file too large to draw says so, whatever the host holds for it.
    const QString big = model.index(1).data(RunChangesCardModel::ExpansionKeyRole).toString();
    model.toggleInlineDiff(big);
    EXPECT_EQ(model.index(1).data(RunChangesCardModel::DiffStateRole).value<RunChangesCardModel::DiffState>(),
        RunChangesCardModel::DiffState::TooLarge);

    EXPECT_FALSE(model.toggleInlineDiff(key)) << "a second toggle closes it";
    EXPECT_FALSE(model.index(0).data(RunChangesCardModel::IsExpandedRole).toBool());
    EXPECT_EQ(RunChangesCardModel::diffHeight(2), 60);
    EXPECT_EQ(RunChangesCardModel::diffHeight(12), 216);
}
