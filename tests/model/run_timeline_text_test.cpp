#include "model/run_timeline_text.h"
#include "model/timeline_text.h"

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
        { isNarrativeTimelineText, u"Spawned Scout (explorer)"_s, false },
        { isParallelSubagentChatter, u"Both agents are done"_s, true },
        { isParallelSubagentChatter, u"Agent 2: finished"_s, true },
        { isParallelSubagentChatter, u"Agent 4: finished"_s, false },
        { isParallelSubagentChatter, u"Running two sub-agents in parallel"_s, true },
        { isParallelSubagentChatter, u"Waiting on plan.md"_s, true },
        { isParallelSubagentChatter, u"Waiting on the build"_s, false },
        { isParallelSubagentChatter, u"Subagent Scout is waiting on agent 2"_s, true },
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
        { normalizeMilestoneText, u"[step 2] Reading config"_s, u"Reading config"_s },
        { normalizeMilestoneText, u"Checking results"_s, u"Validating"_s },
        { normalizeMilestoneText, u"Test results"_s, u"Validating"_s },
        { normalizeMilestoneText, u"Verified"_s, u"Validating"_s },
        { normalizeMilestoneText, u"Verifying output"_s, u"Verifying output"_s },
        { normalizeMilestoneText, u"Thinking about it"_s, u"Thinking"_s },
        { normalizeMilestoneText, u"summarizing"_s, u"Summarizing"_s },
        { normalizeMilestoneText, u"Summarizing the diff"_s, u"Summarizing the diff"_s },
        // The path stays whole: the run view tells two edited files of one name apart by it.
        { normalizeMilestoneText, u"Editing /Users/x/App/Foo.txt"_s, u"Editing /Users/x/App/Foo.txt"_s },
        { normalizeMilestoneText, u"Subagent Explorer thinking"_s, u"Subagent Explorer thinking"_s },
        { normalizeMilestoneText, u"Clicked in Files"_s, u"Clicked in Files"_s },
        { normalizeMilestoneText, u"tool_use"_s, std::nullopt },
        { normalizeMilestoneText, u"toolu_01abc"_s, std::nullopt },
        { normalizeMilestoneText, u"/compact"_s, std::nullopt },
        { normalizeMilestoneText, u"/compact now"_s, u"/compact now"_s },
        { normalizeMilestoneText, u"[tag]"_s, std::nullopt },
        { commandDisplayText, u"rg parser src"_s, u"Searched for parser"_s },
        { commandDisplayText, u"grep -rn"_s, u"Searching project"_s },
        { commandDisplayText, u"find . -name '*.txt'"_s, u"Searched for *.txt"_s },
        { commandDisplayText, u"find"_s, u"Searching project"_s },
        { commandDisplayText, u"cat README.md"_s, u"Reading README.md"_s },
        { commandDisplayText, u"cat src/a.txt | wc -l"_s, u"Reading a.txt"_s },
        // The command's name is no file: the transcript page read this as "Read tail".
        { commandDisplayText, u"tail -f"_s, u"Reading files"_s },
        { commandDisplayText, u"python3 apply_patch.py"_s, u"Editing files"_s },
        { commandDisplayText, u"git diff --stat"_s, u"Background terminal finished with git"_s },
        { commandDisplayText, u"xcodebuild -scheme App"_s, u"Background terminal finished with xcodebuild"_s },
        { commandDisplayText, u"npm test"_s, u"Background terminal finished with command"_s },
        { commandDisplayText, u"claude --output-format json --permission-mode plan"_s, std::nullopt },
        { commandDisplayText, u"  \n "_s, std::nullopt },
        { searchCommandSummary, u"rg -n needle Sources"_s, u"Searched for needle"_s },
        { searchCommandSummary, u"rg ''"_s, u"Searching project"_s },
        { searchCommandSummary, u"find . -type f"_s, u"Searching project"_s },
        { searchCommandSummary, u"find"_s, std::nullopt },
        { searchCommandSummary, u"ls"_s, std::nullopt },
        { readCommandSummary, u"cat 'My File.txt'"_s, u"Read My File.txt"_s },
        { readCommandSummary, u"head -n 20 /tmp/log.txt?x=1"_s, u"Read log.txt"_s },
        { readCommandSummary, u"cat"_s, std::nullopt },
        { readCommandSummary, u"sed -n 1,40p"_s, u"Read 1,40p"_s },
        { readTargetFileName, u" \"--\" "_s, std::nullopt },
        { readTargetFileName, u"docs/a.md#top"_s, u"a.md"_s },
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
    EXPECT_FALSE(parseEditedSummaryLine(u"Then I edited a.txt +1 -2"_s)) << "the whole line";
    EXPECT_FALSE(parseEditedSummaryLine(u"Edited a.txt +99999999999999999999 -2"_s)) << "beyond 64 bits";
}

TEST(RunTimelineText, CoordinationChatterButNeverASubagentsLine)
{
    EXPECT_TRUE(isSubagentCoordinationText(u"Waiting on both agents"_s));
    EXPECT_TRUE(isSubagentCoordinationText(u"Agent 2: done"_s));
    EXPECT_FALSE(isSubagentCoordinationText(u"Subagent Explorer finished"_s));
    EXPECT_FALSE(isSubagentCoordinationText(u"Subagent Scout is waiting on agent 2"_s));
}
