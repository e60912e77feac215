#include "model/run_timeline_digest.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using RunTimeline::KeyLogLine;
using RunTimeline::TimelineRow;

namespace {

AgentRunRecord runWithLog(AgentRunStatus status, const QList<std::pair<AgentRunLogKind, QString>> &lines)
{
    AgentRunRecord record;
    record.status = status;
    for (qsizetype i = 0; i < lines.size(); ++i)
        record.logEntries.append({ QString::number(i), QDateTime::fromSecsSinceEpoch(i, Qt::UTC), lines[i].first,
            lines[i].second, std::nullopt });
    return record;
}

TimelineRow textRow(const QString &text, const QStringList &details = {})
{
    TimelineRow row;
    row.text = text;
    row.details = details;
    return row;
}

} // namespace

TEST(RunTimelineDigest, RunSummaryCountsEditedLinesOrFallsBackToTheRecord)
{
    AgentRunRecord run = runWithLog(AgentRunStatus::Completed, { { AgentRunLogKind::Milestone, u"Ran make"_s } });
    run.fileSummary = { 4, 10, 2 };
    EXPECT_EQ(RunTimelineDigest::runSummary(run), (AgentRunSummary{ 4, 10, 2 }));
    run = runWithLog(AgentRunStatus::Completed,
        { { AgentRunLogKind::Milestone, u"Edited Src/A.txt +3 -1"_s },
            { AgentRunLogKind::Info, u"Edited src/a.txt +2 -0"_s },
            { AgentRunLogKind::Milestone, u"Edited b.txt +1 -1"_s } });
    EXPECT_EQ(RunTimelineDigest::runSummary(run), (AgentRunSummary{ 2, 6, 2 }));
}

TEST(RunTimelineDigest, KeyLogLines)
{
    const QList<std::pair<AgentRunLogKind, QString>> log{
        { AgentRunLogKind::Stderr, u"Error: build failed"_s },
        { AgentRunLogKind::Stderr, u"codex_core::util: custom tool call output is missing for call id: 7 error"_s },
        { AgentRunLogKind::Stderr, u"warning: slow"_s },
        { AgentRunLogKind::Milestone, u"[2] Reading config"_s },
        { AgentRunLogKind::Milestone, u"toolu_01"_s },
        { AgentRunLogKind::Command, u"make"_s },
    };
    EXPECT_EQ(RunTimelineDigest::keyLogLines(runWithLog(AgentRunStatus::Failed, log)),
        (QList<KeyLogLine>{ { u"e-0"_s, u"Error: build failed"_s, true }, { u"m-3"_s, u"Reading config"_s, false } }));
    EXPECT_EQ(RunTimelineDigest::keyLogLines(runWithLog(AgentRunStatus::Completed, log)),
        (QList<KeyLogLine>{ { u"m-3"_s, u"Reading config"_s, false } }));

    QList<std::pair<AgentRunLogKind, QString>> many;
    for (int i = 0; i < 40; ++i)
        many.append({ AgentRunLogKind::Milestone, u"Running step %1"_s.arg(i) });
    const auto lines = RunTimelineDigest::keyLogLines(runWithLog(AgentRunStatus::Completed, many));
    ASSERT_EQ(lines.size(), 32);
    EXPECT_EQ(lines.first().text, u"Running step 8"_s);
}

TEST(RunTimelineDigest, PruneFinalMessage)
{
    const QList<TimelineRow> rows{ textRow(u"Read 2 files"_s, { u"Read a.txt"_s, u"Read b.txt"_s }),
        textRow(u"Ran   the Tests"_s) };
    const QList<KeyLogLine> keyLines{ { u"e-1"_s, u"Error: boom"_s, true } };
    const struct {
        QString message;
        QString expected;
    } cases[] = {
        { u"  Ran the tests  "_s, u"Ran the tests"_s },
        { u"Ran the tests\r\n\r\nread A.txt\n\nerror:  boom"_s, u"error:  boom"_s },
        { u"Let me summarize.\n\nAll tests pass."_s, u"All tests pass."_s },
        { u"Ran the tests\n\nLet me know if you need more."_s, u"Let me know if you need more."_s },
        { u"First point.\n\n\n\nRan the tests\n\nSecond point."_s, u"First point.\n\nSecond point."_s },
        { QString(), QString() },
    };
    for (const auto &c : cases)
        EXPECT_EQ(RunTimelineDigest::pruneFinalMessage(c.message, rows, keyLines), c.expected)
            << c.message.toStdString();
}

TEST(RunTimelineDigest, FinalMessageTextStripsTheDirectiveAndRepeats)
{
    AgentRunRecord run;
    run.finalSummary = u":::writing{tone=calm}\n:::"_s;
    EXPECT_EQ(RunTimelineDigest::finalMessageText(run, {}, {}), QString());
    run.finalSummary = u"All tests pass now.\n\nAll tests pass now."_s;
    EXPECT_EQ(RunTimelineDigest::finalMessageText(run, {}, {}), u"All tests pass now."_s);
}
