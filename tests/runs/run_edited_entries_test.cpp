#include "model/plan_run_visibility.h"
#include "model/run_timeline_text.h"
#include "runs/run_edited_entries.h"
#include "test_environment.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using RunTimeline::EditedTimelineEntry;
using RunTimeline::TimelineRow;

namespace {

// A text row as the timeline builds it.
TimelineRow row(const QString &text)
{
    TimelineRow made;
    made.text = text;
    made.edited = RunTimelineText::parseEditedSummaryLine(text);
    return made;
}

QStringList names(const QList<EditedTimelineEntry> &entries)
{
    QStringList result;
    for (const EditedTimelineEntry &entry : entries)
        result.append(entry.fileName);
    return result;
}

AgentRunRecord runEditing(const QStringList &paths)
{
    AgentRunRecord record;
    record.runID = u"RUN"_s;
    for (const QString &path : paths)
        record.editedFiles.append({ path, 2, -1, false });
    return record;
}

} // namespace

TEST(RunEditedEntries, EntriesRaiseNegativeCountsAndListOnlyWhatTheTimelineDoesNotShow)
{
    const AgentRunRecord run = runEditing({ u"/repo/src/a.txt"_s, u"/repo/plan.md"_s });
    const RunEditedEntries plain(run, run.editedFiles, { row(u"Ran make"_s) });
    EXPECT_EQ(plain.editedTimelineEntries().first(),
        (EditedTimelineEntry{ u"file-/repo/src/a.txt"_s, u"a.txt"_s, 2, 0, u"/repo/src/a.txt"_s }));
    EXPECT_EQ(plain.editedFilesSummary(), (AgentRunSummary{ 2, 4, 0 }));
    EXPECT_EQ(names(plain.listedEditedEntries()), (QStringList{ u"a.txt"_s, u"plan.md"_s }));

    AgentRunRecord planRun = run;
    planRun.isPlanRun = true;
    EXPECT_EQ(
        names(RunEditedEntries(planRun, planRun.editedFiles, {}).listedEditedEntries()), QStringList{ u"a.txt"_s });

    const RunEditedEntries reported(run, run.editedFiles, { row(u"Edited other.txt +1 -0"_s) });
    EXPECT_TRUE(reported.timelineHasEditedRows());
    EXPECT_TRUE(reported.listedEditedEntries().isEmpty()) << "even for files the timeline never named";
}

TEST(RunEditedEntries, EditingRowsFindAndHideTheirEntries)
{
    const AgentRunRecord run = runEditing({ u"src/A.txt"_s, u"src/b.txt"_s });
    const RunEditedEntries entries(run, run.editedFiles, { row(u"Editing lib/a.txt"_s) });
    EXPECT_EQ(names(entries.unmentionedEditedEntries()), QStringList{ u"b.txt"_s });
    const auto found = entries.editedEntryForEditingRow(row(u"Editing a.txt"_s));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->fileName, u"A.txt"_s);
    EXPECT_FALSE(entries.editedEntryForEditingRow(row(u"Ran make"_s)));

    const RunEditedEntries reported(run, run.editedFiles, { row(u"Edited src/A.txt +1 -0"_s) });
    EXPECT_FALSE(reported.editedEntryForEditingRow(row(u"Editing a.txt"_s))) << "nothing is listed";
}

TEST(RunEditedEntries, EditedFileForEntryMatchesByPathThenByName)
{
    const AgentRunRecord run = runEditing({ u"/one/a.txt"_s, u"/two/A.TXT"_s });
    const RunEditedEntries entries(run, run.editedFiles, {});
    EXPECT_EQ(entries.editedFileForEntry({ u"x"_s, u"a.txt"_s, 0, 0, u"/two/A.TXT"_s })->path, u"/two/A.TXT"_s);
    EXPECT_EQ(entries.editedFileForEntry({ u"x"_s, u"A.txt"_s, 0, 0, u"/elsewhere/a.txt"_s })->path, u"/one/a.txt"_s);
    EXPECT_FALSE(entries.editedFileForEntry({ u"x"_s, u"b.txt"_s, 0, 0, std::nullopt }));
}

TEST(RunEditedEntries, SnapshotFallbackFeedsTheListsButNotTheRecordLookUp)
{
    const QString path = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/repo/a.txt"_s, "one\ntwo\n");
    AgentRunRecord run;
    run.persistedPreEditSnapshotsByPath = QHash<QString, FileUndoSnapshot>{ { path, { true, u"one\n"_s } } };
    const RunEditedEntries entries(run, RunEditedEntries::runEditedFiles(run), {});
    EXPECT_EQ(entries.editedFilesSummary(), (AgentRunSummary{ 1, 1, 0 }));
    ASSERT_EQ(entries.editedTimelineEntries().size(), 1);
    EXPECT_FALSE(entries.editedFileForEntry(entries.editedTimelineEntries().first()));
}

TEST(RunEditedEntries, PlanDetection)
{
    AgentRunRecord run = runEditing({ u"notes/a.txt"_s, u"docs/plan.md"_s });
    run.planFilePath = u"   "_s;
    run.finalSummary = u"  The plan.  "_s;
    run.isPlanRun = true;
    const RunEditedEntries entries(run, run.editedFiles, {});
    EXPECT_EQ(entries.resolvedPlanFilePath(), u"docs/plan.md"_s);
    EXPECT_TRUE(entries.isPlanLike());
    EXPECT_EQ(entries.planText(std::nullopt), u"The plan."_s);
    EXPECT_EQ(entries.planText(u" # Loaded\n"_s), u" # Loaded\n"_s);
    EXPECT_FALSE(entries.showsPlanCard(std::nullopt, true, std::nullopt)) << "never while live";
    EXPECT_TRUE(entries.showsPlanCard(std::nullopt, false, std::nullopt));
    EXPECT_TRUE(entries.showsPlanCard(std::nullopt, false, u"RUN"_s));
    EXPECT_FALSE(entries.showsPlanCard(std::nullopt, false, u"NEWER"_s)) << "only the latest plan-like run";

    // Which runs are plans: their mode, their questions or a recorded plan file; never a Markdown
    // edit or a summary that talks about a plan.
    const struct {
        const char *name;
        void (*change)(AgentRunRecord &);
        bool planLike;
        std::optional<QString> planFile;
    } cases[] = {
        { "OrdinaryEdits", [](AgentRunRecord &) {}, false, std::nullopt },
        { "OrdinaryReadmeEdit",
            [](AgentRunRecord &r) {
                r.editedFiles.append({ u"README.md"_s, 3, 1, false });
            },
            false, std::nullopt },
        { "SummaryTalkingOfAPlan", [](AgentRunRecord &r) { r.finalSummary = u"Plan: done. Implement this plan?"_s; },
            false, std::nullopt },
        { "PlanQuestions",
            [](AgentRunRecord &r) {
                r.hadPlanQuestions = true;
                r.editedFiles.append({ u"plan.md"_s, 3, 0, false });
            },
            true, u"plan.md"_s },
        { "RecordedPlanFile", [](AgentRunRecord &r) { r.planFilePath = u" /p/plan.md "_s; }, true, u"/p/plan.md"_s },
        { "BlankPlanFile", [](AgentRunRecord &r) { r.planFilePath = u"  "_s; }, false, std::nullopt },
    };
    for (const auto &testCase : cases) {
        AgentRunRecord record = runEditing({ u"a.txt"_s });
        record.finalSummary = u"Answer."_s;
        testCase.change(record);
        const RunEditedEntries entries(record, record.editedFiles, {});
        EXPECT_EQ(entries.isPlanLike(), testCase.planLike) << testCase.name;
        EXPECT_EQ(isPlanLikeRunRecord(record), testCase.planLike) << testCase.name;
        EXPECT_EQ(entries.resolvedPlanFilePath(), testCase.planFile) << testCase.name;
        EXPECT_EQ(entries.showsPlanCard(std::nullopt, false, std::nullopt), testCase.planLike) << testCase.name;
    }
}
