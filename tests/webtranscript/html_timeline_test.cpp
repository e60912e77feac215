#include "qt_test_printers.h"
#include "ui/webtranscript/html/reasoning_display_rows.h"
#include "viewmodel/transcript/web_transcript_spawned_subagent.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QDateTime origin = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

QDateTime at(qint64 second)
{
    return origin.addSecs(second);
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

    WebTranscriptSpawnedSubagent described = subagent(u"x"_s, 0);
    WebTranscriptSpawnedSubagent undescribed = described;
    described.agentDescription = QString();
    EXPECT_NE(described, undescribed);
    EXPECT_NE(qHash(described), qHash(undescribed));
    EXPECT_EQ(qHash(undescribed), qHash(subagent(u"x"_s, 0)));
}
