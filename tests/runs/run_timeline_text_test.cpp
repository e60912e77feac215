#include "model/timeline_text.h"
#include "runs/run_timeline_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace RunTimelineText;
using RunTimeline::ExplorationSummary;
using RunTimeline::GroupKind;

namespace {

std::string show(const std::optional<QString> &value)
{
    return value ? "\"" + value->toStdString() + "\"" : std::string("nothing");
}

} // namespace

TEST(RunTimelineText, BooleanTests)
{
    const struct {
        bool (*test)(QStringView);
        QString text;
        bool expected;
    } cases[] = {
        { isLivePhaseText, u"  Editing \n"_s, true },
        { isLivePhaseText, u"Editing a.txt"_s, false },
        { isLivePhaseText, u"exploring"_s, true },
        { isLivePhaseText, u"detected an error"_s, false },
        { isLivePhaseText, QString(), false },
        { isNarrativeTimelineText, u"Detected an error"_s, false },
        { isNarrativeTimelineText, u"Ran npm test"_s, false },
        { isNarrativeTimelineText, u"Searched for foo"_s, false },
        { isNarrativeTimelineText, u"Waiting for approval: touch m"_s, false },
        { isNarrativeTimelineText, u"The build passes now."_s, true },
        { isNarrativeTimelineText, u"  "_s, false },
        { isNarrativeTimelineText, u"Spawned Scout (explorer)"_s, true },
        { isParallelSubagentChatter, u"Both agents are done"_s, true },
        { isParallelSubagentChatter, u"Agent 2: finished"_s, true },
        { isParallelSubagentChatter, u"Agent 4: finished"_s, false },
        { isParallelSubagentChatter, u"Running two sub-agents in parallel"_s, true },
        { isParallelSubagentChatter, u"Waiting on plan.md"_s, true },
        { isParallelSubagentChatter, u"Waiting on the build"_s, false },
        { isTerminalActivityText, u" Ran git status"_s, true },
        { isTerminalActivityText, u"Running command for tests"_s, true },
        { isTerminalActivityText, u"Background terminal finished with git"_s, true },
        { isTerminalActivityText, u"Running tests"_s, false },
        { isTerminalActivityText, u"Waiting for approval: touch m"_s, false },
        { isNarrationOpener, u"Let me check the tests"_s, true },
        { isNarrationOpener, u"I\u2019m looking"_s, true },
        { isNarrationOpener, u"I'm looking"_s, true },
        { isNarrationOpener, u"Letting the tests run"_s, false },
        { isNarrationOpener, u"Makes sense."_s, true },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.test(c.text), c.expected) << c.text.toStdString();
}

TEST(RunTimelineText, DedupKeyFoldsCaseAndSpacing)
{
    EXPECT_EQ(TimelineText::timelineDedupKey(u"  Read   Foo.txt\n"_s), u"read foo.txt"_s);
}

TEST(RunTimelineText, ExplorationSummaries)
{
    const struct {
        QString text;
        std::optional<ExplorationSummary> expected;
    } cases[] = {
        { u"Exploring 2 searches"_s, ExplorationSummary{ true, GroupKind::Search, 2 } },
        { u" explored 1 FILE "_s, ExplorationSummary{ false, GroupKind::File, 1 } },
        { u"Explored 0 files"_s, std::nullopt },
        { u"Explored files"_s, std::nullopt },
        { u"Explored 3 files now"_s, std::nullopt },
        { u"Explored -3 files"_s, std::nullopt },
        { u"Explored 3 folders"_s, std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseExplorationSummary(c.text), c.expected) << c.text.toStdString();
}

TEST(RunTimelineText, Rewrites)
{
    using Rewrite = std::optional<QString> (*)(const QString &);
    const QString longCommand = u"echo "_s + QString(126, u'x');
    const struct {
        Rewrite rewrite;
        QString text;
        std::optional<QString> expected;
    } cases[] = {
        { readingTarget, u"READING notes.md"_s, u"notes.md"_s },
        { readingTarget, u"Reading    "_s, std::nullopt },
        { searchedForText, u"Searching parser"_s, u"Searched for parser"_s },
        { searchedForText, u" Searched for x "_s, u"Searched for x"_s },
        { searchedForText, u"Searching"_s, std::nullopt },
        { editingFileName, u"Editing src/app/main.txt"_s, u"main.txt"_s },
        { editingFileName, u"editing main.txt"_s, std::nullopt },
        { editingFileName, u"Editing dir/"_s, u"dir"_s },
        { milestoneDisplayText, u"[step 2] Reading config"_s, u"Reading config"_s },
        { milestoneDisplayText, u"Checking results"_s, u"Validating"_s },
        { milestoneDisplayText, u"Thinking about it"_s, u"Thinking"_s },
        { milestoneDisplayText, u"Summarized the diff"_s, u"Summarizing"_s },
        { milestoneDisplayText, u"tool_use"_s, std::nullopt },
        { milestoneDisplayText, u"toolu_01abc"_s, std::nullopt },
        { milestoneDisplayText, u"/compact"_s, std::nullopt },
        { milestoneDisplayText, u"/compact now"_s, u"/compact now"_s },
        { milestoneDisplayText, u"[tag]"_s, std::nullopt },
        { commandDisplayText, u"rg parser src"_s, u"Searching project"_s },
        { commandDisplayText, u"cat README.md"_s, u"Reading README.md"_s },
        { commandDisplayText, u"tail -f"_s, u"Reading files"_s },
        { commandDisplayText, u"apply_patch <<EOF"_s, u"Edited files"_s },
        { commandDisplayText, u"npm test"_s, u"Ran terminal command"_s },
        { commandDisplayText, u"  \n "_s, std::nullopt },
        { displayTerminalCommand, u"git\n  status\t-s"_s, u"git status -s"_s },
        { displayTerminalCommand, u"claude -p --output-format stream-json --permission-mode plan"_s, std::nullopt },
        { displayTerminalCommand, u"python apply_patch.py"_s, u"apply_patch (editing files)"_s },
        { displayTerminalCommand, longCommand.left(130), longCommand.left(130) },
        { displayTerminalCommand, longCommand, longCommand.left(127) + u"..."_s },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.rewrite(c.text), c.expected) << c.text.toStdString() << " gave " << show(c.rewrite(c.text));
}

TEST(RunTimelineText, EditedSummaryLines)
{
    const auto line = parseEditedSummaryLine(u" Edited a b.txt +12 -0 "_s);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->path, u"a b.txt"_s);
    EXPECT_EQ(line->additions, 12);
    EXPECT_EQ(line->deletions, 0);
    EXPECT_FALSE(parseEditedSummaryLine(u"Edited a.txt +1"_s));
    EXPECT_FALSE(parseEditedSummaryLine(u"edited a.txt +1 -2"_s)) << "exact case";
    EXPECT_FALSE(parseEditedSummaryLine(u"Edited a.txt +99999999999999999999 -2"_s)) << "beyond 64 bits";
}
