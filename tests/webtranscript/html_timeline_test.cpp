#include "qt_test_printers.h"
#include "ui/webtranscript/html/command_summaries.h"
#include "ui/webtranscript/html/html_timeline_items.h"
#include "ui/webtranscript/html/html_timeline_rows.h"
#include "ui/webtranscript/html/reasoning_display_rows.h"
#include "ui/webtranscript/html/web_transcript_spawned_subagent.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace CommandSummaries;

namespace {

const QDateTime origin = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

QDateTime at(qint64 second)
{
    return origin.addSecs(second);
}

HTMLTimelineItem item(const QString &text, qint64 second = 0, const QStringList &commands = {}, bool isError = false)
{
    return { text, isError, at(second), commands };
}

// Items one second apart.
QList<HTMLTimelineItem> items(const QStringList &texts)
{
    QList<HTMLTimelineItem> made;
    for (qsizetype i = 0; i < texts.size(); ++i)
        made.append(item(texts[i], i + 1));
    return made;
}

QStringList texts(const QList<HTMLTimelineRow> &rows)
{
    QStringList result;
    for (const HTMLTimelineRow &row : rows)
        result.append(row.text);
    return result;
}

QStringList texts(const QList<HTMLTimelineItem> &items)
{
    QStringList result;
    for (const HTMLTimelineItem &item : items)
        result.append(item.text);
    return result;
}

WebTranscriptSpawnedSubagent subagent(const QString &nickname, qint64 second)
{
    return { u"T-"_s + nickname, nickname, u"explorer"_s, at(second), u"#FF0000"_s, std::nullopt, std::nullopt };
}

struct LogBuilder {
    AgentRunRecord record;
    explicit LogBuilder(AgentRunStatus status = AgentRunStatus::Completed)
    {
        record.runID = u"RUN"_s;
        record.status = status;
    }
    LogBuilder &log(AgentRunLogKind kind, const QString &text, std::optional<QString> detail = std::nullopt)
    {
        const qsizetype n = record.logEntries.size();
        record.logEntries.append({ u"L%1"_s.arg(n), at(n + 1), kind, text, detail });
        return *this;
    }
};

} // namespace

TEST(CommandSummaries, CommandPhrases)
{
    const struct {
        std::optional<QString> (*summarize)(const QString &);
        QString command;
        std::optional<QString> expected;
    } cases[] = {
        { searchCommandSummary, u"rg -n needle Sources"_s, u"Searched for needle"_s },
        { searchCommandSummary, u"grep -rn"_s, u"Searching project"_s },
        { searchCommandSummary, u"rg ''"_s, u"Searching project"_s },
        { searchCommandSummary, u"find . -name '*.txt'"_s, u"Searched for *.txt"_s },
        { searchCommandSummary, u"find . -type f"_s, u"Searching project"_s },
        { searchCommandSummary, u"find"_s, std::nullopt },
        { searchCommandSummary, u"ls"_s, std::nullopt },
        { readCommandSummary, u"cat 'My File.txt'"_s, u"Read My File.txt"_s },
        { readCommandSummary, u"head -n 20 /tmp/log.txt?x=1"_s, u"Read log.txt"_s },
        { readCommandSummary, u"cat"_s, u"Read cat"_s },
        { readCommandSummary, u"sed -n 1,40p"_s, u"Read 1,40p"_s },
        { commandSummary, u"find"_s, u"Searching project"_s },
        { commandSummary, u"git diff --stat"_s, u"Background terminal finished with git"_s },
        { commandSummary, u"npm test"_s, u"Background terminal finished with command"_s },
        { commandSummary, u"xcodebuild -scheme App"_s, u"Background terminal finished with xcodebuild"_s },
        { commandSummary, u"python3 apply_patch.py"_s, u"Editing files"_s },
        { commandSummary, u"cat src/a.txt | wc -l"_s, u"Reading a.txt"_s },
        { commandSummary, u"claude --output-format json --permission-mode plan"_s, std::nullopt },
        { readTargetFileName, u" \"--\" "_s, std::nullopt },
        { readTargetFileName, u"docs/a.md#top"_s, u"a.md"_s },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.summarize(c.command), c.expected) << c.command.toStdString();
}

TEST(CommandSummaries, EditedSummaries)
{
    EXPECT_EQ(parseEditedSummary(u"Edited foo.txt +3 -1"_s), (EditedSummary{ u"foo.txt"_s, 3, 1 }));
    EXPECT_EQ(parseEditedSummary(u"EDITED a b.txt +1 -0"_s), (EditedSummary{ u"a b.txt"_s, 1, 0 }));
    EXPECT_EQ(parseEditedSummary(u"Edited Sources/App/Foo.txt +12 -3"_s), (EditedSummary{ u"Foo.txt"_s, 12, 3 }));
    EXPECT_EQ(parseEditedSummary(u"edited x.txt +99999999999999999999 -2"_s), (EditedSummary{ u"x.txt"_s, 0, 2 }));
    EXPECT_FALSE(parseEditedSummary(u"edited foo.txt +3"_s));
}

TEST(CommandSummaries, Milestones)
{
    const struct {
        QString text;
        std::optional<QString> expected;
    } cases[] = {
        { u"[tool] Reading config"_s, u"Reading config"_s },
        { u"Editing /Users/x/App/Foo.txt"_s, u"Editing Foo.txt"_s },
        { u"Verifying output"_s, u"Verifying output"_s },
        { u"Verified"_s, u"Validating"_s },
        { u"Test results"_s, u"Validating"_s },
        { u"/usr/bin"_s, std::nullopt },
        { u"/usr/bin is missing"_s, u"/usr/bin is missing"_s },
        { u"summarizing"_s, u"Summarizing"_s },
        { u"Summarizing the diff"_s, u"Summarizing the diff"_s },
        { u"toolu_01abc"_s, std::nullopt },
        { u"tool_use"_s, std::nullopt },
        { u"Subagent Explorer finished"_s, u"Subagent Explorer finished"_s },
        { u"[x]"_s, std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalizeMilestoneText(c.text), c.expected) << c.text.toStdString();
    EXPECT_TRUE(isSubagentCoordinationText(u"Waiting on both agents"_s));
    EXPECT_TRUE(isSubagentCoordinationText(u"Agent 2: done"_s));
    EXPECT_FALSE(isSubagentCoordinationText(u"Subagent Explorer finished"_s));
    EXPECT_TRUE(isTimelineMilestoneText(u"Subagent Explorer finished"_s));
    EXPECT_TRUE(isTimelineMilestoneText(u"Detected an error twice"_s));
    EXPECT_TRUE(isTimelineMilestoneText(u"Waiting for approval: touch m"_s)) << "a command not yet run";
    EXPECT_FALSE(isTimelineMilestoneText(u"Permission denied: touch m"_s));
    EXPECT_FALSE(isTimelineMilestoneText(u"The answer is ready"_s));
}

TEST(HtmlTimelineItems, NormalisesTheLog)
{
    LogBuilder failed(AgentRunStatus::Failed);
    failed.log(AgentRunLogKind::Command, u"rg foo"_s)
        .log(AgentRunLogKind::Command, u"rg bar"_s)
        .log(AgentRunLogKind::Command, u"grep -r"_s)
        .log(AgentRunLogKind::Command, u"grep -n"_s)
        .log(AgentRunLogKind::Command, u"git status"_s)
        .log(AgentRunLogKind::Command, u"git log"_s)
        .log(AgentRunLogKind::Stdout, u"noise"_s)
        .log(AgentRunLogKind::Stderr, u"error: a"_s)
        .log(AgentRunLogKind::Stderr, u"Failed: b"_s)
        .log(AgentRunLogKind::Stderr, u"codex_core::util: custom tool call output is missing for call id: 1 error"_s)
        .log(AgentRunLogKind::AssistantText, u"Let me look"_s, u"Let me look at the parser"_s)
        .log(AgentRunLogKind::AssistantText, u"let  ME look at the PARSER"_s)
        .log(AgentRunLogKind::Milestone, u"Both agents are done"_s)
        .log(AgentRunLogKind::Milestone, u"Reading config"_s);
    const auto built = HtmlTimelineItems::buildTimelineItems(failed.record, false, false);
    EXPECT_EQ(texts(built),
        (QStringList{ u"Searched for foo"_s, u"Searched for bar"_s, u"Searching project"_s,
            u"Background terminal finished with git"_s, u"Background terminal finished with git"_s,
            u"Detected an error"_s, u"Let me look at the parser"_s, u"Reading config"_s }));
    EXPECT_EQ(built[3].terminalCommands, QStringList{ u"git status"_s });
    EXPECT_EQ(built[4].terminalCommands, QStringList{ u"git log"_s });
    EXPECT_TRUE(built[5].isError);

    LogBuilder completed;
    completed.log(AgentRunLogKind::Stderr, u"error: a"_s);
    EXPECT_TRUE(HtmlTimelineItems::buildTimelineItems(completed.record, false, false).isEmpty());
    EXPECT_TRUE(HtmlTimelineItems::buildTimelineItems(AgentRunRecord{}, false, false).isEmpty());
}

TEST(HtmlTimelineItems, ShortensLongRunsForThePage)
{
    LogBuilder run;
    for (int i = 0; i < 60; ++i)
        run.log(AgentRunLogKind::Command, i < 10 ? u"rg term%1"_s.arg(i) : u"make step%1"_s.arg(i));
    const auto page = HtmlTimelineItems::buildTimelineItems(run.record, false, false);
    ASSERT_EQ(page.size(), 56);
    EXPECT_EQ(page[9].text, u"Searched for term9"_s);
    EXPECT_EQ(page[10].terminalCommands, QStringList{ u"make step14"_s }) << "then the last 46 positions";
    EXPECT_EQ(HtmlTimelineItems::buildTimelineItems(run.record, false, true).size(), 60);

    run.record.status = AgentRunStatus::Running;
    const auto live = HtmlTimelineItems::buildTimelineItems(run.record, true, false);
    ASSERT_EQ(live.size(), 42);
    EXPECT_EQ(live.first().terminalCommands, QStringList{ u"make step18"_s });

    LogBuilder explored;
    for (int i = 0; i < 80; ++i)
        explored.log(AgentRunLogKind::Milestone, i < 70 ? u"Explored %1 files"_s.arg(i + 1) : u"Ran step %1"_s.arg(i));
    EXPECT_EQ(HtmlTimelineItems::buildTimelineItems(explored.record, false, false).size(), 70)
        << "every exploration item stays; the surplus is dropped from the others";
}

TEST(HtmlTimelineRows, Table)
{
    const struct {
        const char *name;
        QList<HTMLTimelineItem> items;
        bool live;
        QStringList expected;
    } cases[] = {
        { "Empty", {}, false, {} },
        { "PhaseWords", items({ u"  "_s, u"  Thinking "_s, u"Summarizing"_s, u"Running"_s }), false, { u"Running"_s } },
        { "ReadsThenCommand", items({ u"Reading a.txt"_s, u"Reading b.txt"_s, u"Ran git status"_s }), false,
            { u"Read 2 files"_s, u"Ran git status"_s } },
        { "SingleReadLive", items({ u"Reading a.txt"_s }), true, { u"Reading a.txt"_s } },
        { "SingleReadFinished", items({ u"Reading a.txt"_s }), false, { u"Read a.txt"_s } },
        { "ReadTwice", items({ u"Reading a.txt"_s, u"Reading a.txt"_s }), false, { u"Read 2 files"_s } },
        { "ExploredAndSearched", items({ u"Explored 3 files"_s, u"Searching needle"_s }), false,
            { u"Explored 3 files, 1 search"_s } },
        { "PresentTenseAtTheEnd", items({ u"Exploring 2 files"_s }), false, { u"Reading 2 files"_s } },
        { "PresentTenseClosedEarlier", items({ u"Exploring 2 files"_s, u"Ran make"_s }), false,
            { u"Read 2 files"_s, u"Ran make"_s } },
        { "SearchWithoutPattern", items({ u"Searching project"_s }), false, { u"Searched 1 search"_s } },
        { "EditingPruned", items({ u"Editing Sources/Foo.txt"_s, u"Editing b.txt"_s, u"Edited foo.txt +3 -1"_s }),
            false, { u"Editing b.txt"_s, u"Edited foo.txt +3 -1"_s } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(texts(HtmlTimelineRows::buildTimelineRows(c.items, c.live, {})), c.expected) << c.name;

    const auto group
        = HtmlTimelineRows::buildTimelineRows(items({ u"Reading a.txt"_s, u"Reading a.txt"_s }), false, {});
    EXPECT_EQ(group[0].details, QStringList{ u"Read a.txt"_s });
    EXPECT_EQ(group[0].timestamp, at(2));
    const auto search = HtmlTimelineRows::buildTimelineRows(items({ u"Searching project"_s }), false, {});
    EXPECT_EQ(search[0].details, QStringList{ u"Searched for project"_s });
    const auto live = HtmlTimelineRows::buildTimelineRows(items({ u"Reading a.txt"_s }), true, {});
    EXPECT_TRUE(live[0].isLiveGroup);
    EXPECT_TRUE(live[0].details.isEmpty());
}

TEST(HtmlTimelineRows, PlacesSubagentsByCreationTime)
{
    EXPECT_EQ(texts(HtmlTimelineRows::buildTimelineRows({}, false, { subagent(u"b"_s, 5), subagent(u"Zed"_s, 5) })),
        (QStringList{ u"Spawned Zed (explorer)"_s, u"Spawned b (explorer)"_s }));

    const auto rows = HtmlTimelineRows::buildTimelineRows(items({ u"Ran a"_s, u"Ran b"_s, u"Reading x.txt"_s }), false,
        { subagent(u"Scout"_s, 2), subagent(u"Late"_s, 9) });
    EXPECT_EQ(texts(rows),
        (QStringList{
            u"Ran a"_s, u"Spawned Scout (explorer)"_s, u"Ran b"_s, u"Read x.txt"_s, u"Spawned Late (explorer)"_s }));
    EXPECT_EQ(rows[1].leadingSubagent->nickname, u"Scout"_s);

    const auto unmerged = HtmlTimelineRows::buildTimelineRows(
        items({ u"Reading a.txt"_s, u"Reading b.txt"_s }), false, { subagent(u"After"_s, 60) });
    EXPECT_EQ(texts(unmerged), (QStringList{ u"Read a.txt"_s, u"Read b.txt"_s, u"Spawned After (explorer)"_s }))
        << "groups close before every item while a subagent is unplaced";
}

TEST(HtmlTimelineRows, MergesTerminalRows)
{
    const QString git = u"Background terminal finished with git"_s;
    auto rows = HtmlTimelineRows::buildTimelineRows(
        { item(git, 1, { u"git status"_s }), item(git, 2, { u"git log"_s }), item(git, 3, { u"git diff"_s }) }, false,
        {});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].text, u"Ran 3 terminal commands"_s);
    EXPECT_EQ(rows[0].terminalCommands, (QStringList{ u"git status"_s, u"git log"_s, u"git diff"_s }));
    EXPECT_EQ(rows[0].timestamp, at(3));

    rows = HtmlTimelineRows::buildTimelineRows(
        { item(git, 1, { u"git status"_s }), item(git, 2, { u"git log"_s }), item(u"Detected an error"_s, 3, {}, true),
            item(git, 4, { u"git diff"_s }) },
        false, {});
    EXPECT_EQ(texts(rows), (QStringList{ u"Ran 2 terminal commands"_s, u"Detected an error"_s, git }));

    EXPECT_EQ(texts(HtmlTimelineRows::buildTimelineRows(items({ u"Ran a"_s, u"Ran b"_s }), false, {})),
        QStringList{ u"Ran 2 terminal commands"_s });
    EXPECT_EQ(
        texts(HtmlTimelineRows::buildTimelineRows({ item(u"Ran a"_s, 1, { u"a"_s }), item(u"Ran b"_s, 2) }, false, {})),
        QStringList{ u"Ran terminal command"_s });
}

TEST(ReasoningDisplayRows, StepsAndNarrationInterleaved)
{
    LogBuilder run(AgentRunStatus::Running);
    run.log(AgentRunLogKind::Command, u"cat Foo.txt"_s)
        .log(AgentRunLogKind::AssistantText, u"I'll check the tests"_s)
        .log(AgentRunLogKind::Command, u"rg needle"_s)
        .log(AgentRunLogKind::AssistantText, u"i'll  check the TESTS"_s)
        .log(AgentRunLogKind::Milestone, u"Ran 3 steps"_s)
        .log(AgentRunLogKind::AssistantText, u"All done."_s);
    run.record.finalSummary = u"all done."_s;
    const auto rows = ReasoningDisplayRows::buildReasoningDisplayRows(run.record, true, { subagent(u"Explorer"_s, 3) });
    QStringList shown;
    for (const auto &row : rows)
        shown.append(row.text + u" ["_s + row.symbolName.value_or(u"-"_s) + u']');
    EXPECT_EQ(shown,
        (QStringList{ u"Read Foo.txt [book.closed]"_s, u"I'll check the tests [-]"_s,
            u"Spawned Explorer (explorer) [person.2]"_s, u"Searched 1 search [-]"_s, u"Ran 3 steps [terminal]"_s }));
    EXPECT_EQ(rows[0].id, u"RUN|action|1700000001.0|0"_s);
    EXPECT_EQ(rows[1].id, u"RUN|reasoning|L1"_s);
    EXPECT_FALSE(rows[1].isLive) << "the last narration entry repeats an earlier one and is left out";
    EXPECT_EQ(rows[2].subagent->nickname, u"Explorer"_s);
    EXPECT_EQ(rows[3].details, QStringList{ u"Searched for needle"_s });
    EXPECT_TRUE(ReasoningDisplayRows::buildReasoningDisplayRows(AgentRunRecord{}, false, {}).isEmpty());
}

// Stored times are whole seconds: steps and narration of one second keep the order of the log.
TEST(ReasoningDisplayRows, StepsOfOneSecondKeepTheLogOrder)
{
    LogBuilder run;
    run.log(AgentRunLogKind::Command, u"cat Foo.txt"_s)
        .log(AgentRunLogKind::AssistantText, u"Now the callers of it"_s)
        .log(AgentRunLogKind::Command, u"rg needle"_s);
    for (AgentRunLogEntry &entry : run.record.logEntries)
        entry.timestamp = at(7);
    run.record.finalSummary = u"Done."_s;
    QStringList shown;
    for (const auto &row : ReasoningDisplayRows::buildReasoningDisplayRows(run.record, false, {}))
        shown.append(row.text);
    EXPECT_EQ(shown, (QStringList{ u"Read Foo.txt"_s, u"Now the callers of it"_s, u"Searched 1 search"_s }));
}

TEST(ReasoningDisplayRows, Symbols)
{
    const struct {
        QString text;
        bool isError;
        QString symbol;
    } cases[] = {
        { u"Read Foo.txt"_s, false, u"book.closed"_s },
        { u"Searched for needle"_s, false, u"magnifyingglass"_s },
        { u"Spawned Explorer (explore)"_s, false, u"person.2"_s },
        { u"Ran 3 terminal commands"_s, false, u"terminal"_s },
        { u"Read Foo.txt"_s, true, u"exclamationmark.triangle"_s },
        { u"Checking the build settings"_s, false, u"hammer"_s },
        { u"reading"_s, false, u"doc.text.magnifyingglass"_s },
        { u"editing"_s, false, u"pencil"_s },
        { u"running"_s, false, u"text.bubble"_s },
        { u"summarizing"_s, false, u"text.alignleft"_s },
        { u"Opened the web page"_s, false, u"doc.text.magnifyingglass"_s },
        { u"Waiting for CI"_s, false, u"clock"_s },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReasoningDisplayRows::reasoningSymbolName(c.text, c.isError), c.symbol) << c.text.toStdString();
    EXPECT_TRUE(ReasoningDisplayRows::isNarrativeTimelineText(u"Let me look at the config"_s));
    EXPECT_FALSE(ReasoningDisplayRows::isNarrativeTimelineText(u"Spawned Scout (explorer)"_s));
}

TEST(TranscriptOrderings, StableWithTieBreaks)
{
    QList<WebTranscriptSpawnedSubagent> subagents{ subagent(u"alpha"_s, 1), subagent(u"Zed"_s, 1),
        subagent(u"early"_s, 0) };
    TranscriptOrderings::orderSpawnedSubagents(subagents);
    EXPECT_EQ(subagents[0].nickname, u"early"_s);
    EXPECT_EQ(subagents[1].nickname, u"Zed"_s) << "upper case sorts before lower case";

    QList<WebRunReasoningDisplayRow> rows{ { u"row-9"_s, {}, {}, false, false, {}, at(1), {}, 9 },
        { u"row-10"_s, {}, {}, false, false, {}, at(1), {}, 10 },
        { u"row-1"_s, {}, {}, false, false, {}, at(0), {}, 1 } };
    ReasoningDisplayRows::orderReasoningRows(rows);
    EXPECT_EQ(rows[0].id, u"row-1"_s);
    EXPECT_EQ(rows[1].id, u"row-9"_s) << "equal times keep the order of the log";

    const AgentRunLogEntry late{ u"a"_s, at(5), AgentRunLogKind::Info, {}, {} };
    const AgentRunLogEntry early{ u"b"_s, at(1), AgentRunLogKind::Info, {}, {} };
    QList<std::pair<qsizetype, const AgentRunLogEntry *>> entries{ { 0, &late }, { 1, &early }, { 2, &early } };
    TranscriptOrderings::orderLogEntriesByTime(entries);
    EXPECT_EQ(entries[0].first, 1);
    EXPECT_EQ(entries[1].first, 2);
    EXPECT_EQ(entries[2].first, 0);

    WebTranscriptSpawnedSubagent described = subagent(u"x"_s, 0);
    WebTranscriptSpawnedSubagent undescribed = described;
    described.agentDescription = QString();
    EXPECT_NE(described, undescribed);
    EXPECT_NE(qHash(described), qHash(undescribed));
    EXPECT_EQ(qHash(undescribed), qHash(subagent(u"x"_s, 0)));
}
