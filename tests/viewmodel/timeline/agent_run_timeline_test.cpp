#include "item_model_tester.h"
#include "runs/run_keys.h"
#include "timeline_test_support.h"
#include "viewmodel/timeline/agent_run_timeline.h"
#include "viewmodel/timeline/timeline_host.h"
#include "viewmodel/timeline/timeline_row_model.h"
#include "virtual_clock.h"
#include "wait_until.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using TimelineTest::RunBuilder;

namespace {

class AgentRunTimelineTest : public testing::Test
{
protected:
    VirtualClock clock;
    TimelineHost host{ clock };
    AgentRunTimeline view;

    AgentRunTimelineTest() { view.setHost(&host); }

    void showLive(const AgentRunRecord &record)
    {
        host.setLiveRunIDs({ record.runID });
        view.setRun(record);
    }
    QStringList rowTexts(const TimelineRowModel *model) const
    {
        QStringList texts;
        for (int i = 0; i < model->rowCount(); ++i)
            texts.append(model->index(i).data(TimelineRowModel::TextRole).toString());
        return texts;
    }
};

TEST_F(AgentRunTimelineTest, LiveRunShowsItsRowsAndWhatItDoes)
{
    showLive(RunBuilder(AgentRunStatus::Running).activity(AgentActivityLabel::Reading).record);
    EXPECT_TRUE(view.isLive());
    EXPECT_FALSE(view.showsRows());
    EXPECT_TRUE(view.showsLiveActivityHeader());
    EXPECT_EQ(view.activityWord(), u"Reading"_s);
    EXPECT_FALSE(view.showsFileBadge()); // no file counted yet
    EXPECT_FALSE(view.showsSummaryHeader());

    showLive(TimelineTest::readRunEditRun(AgentRunStatus::Running));
    EXPECT_TRUE(view.showsRows());
    EXPECT_TRUE(view.showsFileBadge());
    EXPECT_EQ(view.fileBadgeText(), u"1 file changed"_s);
    EXPECT_EQ(view.fileBadgeAdditions(), 12);
    // A running run the window does not follow is not live, and still shows what it said so far.
    host.setLiveRunIDs({});
    EXPECT_FALSE(view.isLive());
    EXPECT_TRUE(rowTexts(view.rows()).contains(u"I'll look at how the parser reads a config line first."_s));
}

TEST_F(AgentRunTimelineTest, FinishedRunsGiveTheirRowsToTheFinalMessage)
{
    for (const AgentRunStatus status :
        { AgentRunStatus::Completed, AgentRunStatus::Failed, AgentRunStatus::Cancelled }) {
        AgentRunRecord record = TimelineTest::readRunEditRun(AgentRunStatus::Completed);
        record.status = status;
        view.setRun(record);
        EXPECT_FALSE(view.showsRows()) << rawValue(status).toStdString();
        EXPECT_TRUE(view.showsSummaryHeader());
        EXPECT_FALSE(view.showsLiveActivityHeader());
        EXPECT_TRUE(view.finalMessageText().startsWith(u"The parser now skips comment lines"_s));

        record.finalSummary.clear();
        view.setRun(record);
        EXPECT_TRUE(view.showsRows());
        EXPECT_FALSE(view.showsSummaryHeader());
        EXPECT_FALSE(rowTexts(view.rows()).contains(u"I'll look at how the parser reads a config line first."_s))
            << "narration leaves a finished run's rows";
    }
}

TEST_F(AgentRunTimelineTest, PlanRunsShowTheirCardNotTheSummary)
{
    AgentRunRecord plan = RunBuilder().summary(u"1. Read the parser.\n2. Skip comments."_s).record;
    plan.isPlanRun = true;
    host.setPlanRunVisibility(plan.runID, {});
    view.setRun(plan);
    EXPECT_TRUE(view.showsPlanCard());
    EXPECT_FALSE(view.showsSummaryHeader());
    EXPECT_EQ(view.planText(), u"1. Read the parser.\n2. Skip comments."_s);
    EXPECT_FALSE(view.isLongPlan());

    // Not the thread's latest plan-like run: no card, and its answer is shown, plan file or not.
    host.setPlanRunVisibility(u"RUN-9"_s, {});
    EXPECT_FALSE(view.showsPlanCard());
    EXPECT_TRUE(view.showsSummaryHeader());
    plan.planFilePath = u"plan.md"_s;
    view.setRun(plan);
    EXPECT_TRUE(view.showsSummaryHeader());

    host.setPlanRunVisibility(u"RUN-9"_s, { plan.runID });
    EXPECT_TRUE(view.isHidden());
}

// An ordinary run that edits a Markdown file is no plan: no card, and its answer is shown, even
// when the thread records no latest plan.
TEST_F(AgentRunTimelineTest, AnOrdinaryRunThatEditsMarkdownShowsItsAnswer)
{
    AgentRunRecord readme = RunBuilder().summary(u"I added an install section to the README."_s).record;
    readme.editedFiles = { { u"README.md"_s, 3, 1, false } };
    view.setRun(readme);
    EXPECT_FALSE(view.showsPlanCard());
    EXPECT_TRUE(view.showsSummaryHeader());
    EXPECT_TRUE(view.finalMessageText().contains(u"install section"_s));
    host.setPlanRunVisibility(u"RUN-9"_s, { readme.runID });
    EXPECT_FALSE(view.isHidden()) << "an ordinary run is never an overtaken plan";
}

TEST_F(AgentRunTimelineTest, LongPlansFromSixteenHundredUnits)
{
    AgentRunRecord plan = RunBuilder().record;
    plan.isPlanRun = true;
    plan.finalSummary = QString(1599, u'x');
    view.setRun(plan);
    EXPECT_FALSE(view.isLongPlan());
    plan.finalSummary = QString(1600, u'x');
    view.setRun(plan);
    EXPECT_TRUE(view.isLongPlan());
    view.togglePlanCardExpanded();
    EXPECT_TRUE(view.isPlanCardExpanded());
    // Another plan file collapses the card.
    plan.planFilePath = u"other-plan.md"_s;
    view.setRun(plan);
    EXPECT_FALSE(view.isPlanCardExpanded());
}

TEST_F(AgentRunTimelineTest, CopyTextOfASummaryWithEdits)
{
    AgentRunRecord record
        = RunBuilder().summary(u"  Fixed the parser.  "_s).edited(u"/w/a.c"_s, 3, 1).edited(u"/w/b.c"_s, 2, -4).record;
    EXPECT_EQ(AgentRunTimeline::summaryCopyText(record, record.editedFiles, false, std::nullopt),
        u"Fixed the parser.\n\n2 files changed (+5 -1)\nEdited /w/a.c +3 -1\nEdited /w/b.c +2 -0"_s);
    EXPECT_EQ(AgentRunTimeline::summaryCopyText(record, {}, false, std::nullopt), u"Fixed the parser."_s);
    EXPECT_EQ(AgentRunTimeline::summaryCopyText(record, record.editedFiles, true, u"\n# Plan\n"_s), u"# Plan"_s);
    // A plan file whose content is not loaded yet: the summary, without the edits.
    EXPECT_EQ(
        AgentRunTimeline::summaryCopyText(record, record.editedFiles, true, std::nullopt), u"Fixed the parser."_s);
}

TEST_F(AgentRunTimelineTest, CopiedStateLastsFromTheFirstCopy)
{
    QSignalSpy status(&host, &TimelineHost::statusReported);
    view.setRun(TimelineTest::readRunEditRun());
    view.copySummary();
    EXPECT_TRUE(view.hasCopiedSummary());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(u"The parser now skips comment lines"_s));
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.first().first().toString(), u"Copied run summary"_s);
    clock.advance(1000ms);
    view.copySummary(); // a second timer; the first one still ends the state
    clock.advance(200ms);
    EXPECT_FALSE(view.hasCopiedSummary());

    view.setRun(RunBuilder().record); // nothing to copy: no status, no copied state
    status.clear();
    view.copySummary();
    EXPECT_FALSE(view.hasCopiedSummary());
    EXPECT_EQ(status.count(), 0);
}

TEST_F(AgentRunTimelineTest, GroupsToggleInTheSetOfTheirState)
{
    AgentRunRecord record = RunBuilder(AgentRunStatus::Running)
                                .milestones({ u"Ran make"_s, u"Reading a.txt"_s, u"Reading b.txt"_s })
                                .record;
    showLive(record);
    ItemModelTester tester(view.rows());
    ASSERT_EQ(view.rows()->rowCount(), 2);
    const QModelIndex group = view.rows()->index(1);
    ASSERT_EQ(group.data(TimelineRowModel::ViewKindRole).toInt(), TimelineRowModel::LiveGroup);
    EXPECT_TRUE(group.data(TimelineRowModel::IsOpenRole).toBool());
    view.toggleGroup(group.data(TimelineRowModel::RowIDRole).toString());
    EXPECT_FALSE(view.rows()->index(1).data(TimelineRowModel::IsOpenRole).toBool());
    EXPECT_EQ(view.viewState().collapsedLiveTimelineGroups.size(), 1);
    EXPECT_TRUE(view.viewState().expandedTimelineGroups.isEmpty());

    // Finished, the group is closed whatever was done while live, and opens in the other set.
    record.status = AgentRunStatus::Completed;
    view.setRun(record);
    const QModelIndex finished = view.rows()->index(1);
    ASSERT_EQ(finished.data(TimelineRowModel::ViewKindRole).toInt(), TimelineRowModel::FinishedGroup);
    EXPECT_FALSE(finished.data(TimelineRowModel::IsOpenRole).toBool());
    view.toggleGroup(finished.data(TimelineRowModel::RowIDRole).toString());
    EXPECT_TRUE(view.rows()->index(1).data(TimelineRowModel::IsOpenRole).toBool());
    EXPECT_EQ(view.viewState().expandedTimelineGroups.size(), 1);
}

TEST_F(AgentRunTimelineTest, StreamingChangesOnlyTheNewRows)
{
    RunBuilder run(AgentRunStatus::Running);
    run.says(u"Let me read the parser."_s).milestones({ u"Reading parser.c"_s });
    showLive(run.record);
    ItemModelTester tester(view.rows());
    const int before = view.rows()->rowCount();
    QSignalSpy resets(view.rows(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(view.rows(), &QAbstractItemModel::rowsInserted);
    run.command(u"make test"_s);
    view.setRun(run.record);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(inserts.count(), 1);
    EXPECT_EQ(view.rows()->rowCount(), before + 1);
}

TEST_F(AgentRunTimelineTest, OpeningAnEditedRowAsksForItsDiffOnce)
{
    AgentRunRecord record = TimelineTest::readRunEditRun();
    record.finalSummary.clear();
    record.diffBaselineRef = u"abc123"_s;
    QSignalSpy requests(&host, &TimelineHost::runFileDiffRequested);
    view.setRun(record);
    int row = -1;
    for (int i = 0; i < view.rows()->rowCount(); ++i) {
        if (view.rows()->index(i).data(TimelineRowModel::CanToggleRole).toBool()
            && view.rows()->index(i).data(TimelineRowModel::ViewKindRole).toInt() == TimelineRowModel::EditedFile)
            row = i;
    }
    ASSERT_GE(row, 0) << rowTexts(view.rows()).join(u", "_s).toStdString();
    const QString expansionKey = view.rows()->index(row).data(TimelineRowModel::ExpansionKeyRole).toString();
    const QString path = view.rows()->index(row).data(TimelineRowModel::FilePathRole).toString();
    view.toggleInlineDiff(expansionKey, path);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests.first().at(1).toString(), u"/work/project/src/parser.c"_s);
    EXPECT_EQ(requests.first().at(2).toString(), u"abc123"_s);
    EXPECT_EQ(view.rows()->index(row).data(TimelineRowModel::DiffStateRole).toInt(), TimelineRowModel::DiffUnavailable);

    host.setRunDiffs({ { RunKeys::trimmedPairKey(record.runID, path),
                         { { u"0"_s, GitDiffLine::Kind::addition(), std::nullopt, 1, u"int x;"_s, std::nullopt } } } },
        {});
    EXPECT_EQ(view.rows()->index(row).data(TimelineRowModel::DiffStateRole).toInt(), TimelineRowModel::DiffLines);
    auto *lines = view.rows()->index(row).data(TimelineRowModel::DiffLinesRole).value<QObject *>();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(qobject_cast<QAbstractItemModel *>(lines)->rowCount(), 1);

    view.toggleInlineDiff(expansionKey, path); // closed
    view.toggleInlineDiff(expansionKey, path); // open again: the lines are held, nothing is asked
    EXPECT_EQ(requests.count(), 1);
    EXPECT_EQ(view.rows()->index(row).data(TimelineRowModel::DiffStateRole).toInt(), TimelineRowModel::DiffLines);
}

TEST_F(AgentRunTimelineTest, ThinkingPanelListsEverything)
{
    const AgentRunRecord record = RunBuilder()
                                      .says(u"I'll look at the parser first."_s)
                                      .milestones({ u"Editing /w/src/parser.c"_s })
                                      .edited(u"/w/src/parser.c"_s, 12, 3)
                                      .edited(u"/w/docs/notes.txt"_s, 2, 0)
                                      .summary(u"Done."_s)
                                      .record;
    view.setRun(record);
    EXPECT_FALSE(view.showsRows());
    EXPECT_TRUE(view.showsThinkingMenuItem());
    EXPECT_EQ(view.thinkingRows()->rowCount(), 0); // built only while the panel shows
    view.setShowsReasoningPanel(true);
    ItemModelTester tester(view.thinkingRows());
    const QStringList texts = rowTexts(view.thinkingRows());
    // The narration the main list drops, the edited row, then the file no row names.
    EXPECT_EQ(texts, (QStringList{ u"I'll look at the parser first."_s, u"parser.c"_s, u"notes.txt"_s }));
    const QModelIndex last = view.thinkingRows()->index(2);
    EXPECT_EQ(last.data(TimelineRowModel::ViewKindRole).toInt(), TimelineRowModel::WorkedEditedFile);

    showLive(TimelineTest::readRunEditRun(AgentRunStatus::Running));
    EXPECT_FALSE(view.showsThinkingMenuItem());
}

} // namespace
