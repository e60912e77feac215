// Answers as the claude CLI writes them into a history: one line per content block of an answer,
// all with its message id and request id (with a growing output count in the versions that wrote
// them while the answer streamed), and side questions whose transcripts replay the parent's answers
// under new request ids. Each answer counts once at its final size, in the reader and in every
// figure built on it.

#include "usage/claude_cost_statistics.h"
#include "usage/claude_data_loader.h"
#include "usage/claude_session_blocks.h"
#include "usage/usage_token_heatmap.h"
#include "usage_test_support.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TestEnvironment::writeFile;

namespace {

// One line of a transcript: the file it is in (below the project's folder), when, the answer's
// ids (no request id for nullptr), its four counts and whether it is a side question's.
struct CopyLine {
    const char *file;
    const char *time;
    const char *messageId;
    const char *requestId;
    qint64 input;
    qint64 output;
    qint64 cacheCreation;
    qint64 cacheRead;
    bool sidechain = false;
};

struct Counts {
    qsizetype entries = 0;
    qint64 input = 0;
    qint64 output = 0;
    qint64 cacheCreation = 0;
    qint64 cacheRead = 0;
    bool operator==(const Counts &) const = default;
};

void PrintTo(const Counts &counts, std::ostream *out)
{
    *out << counts.entries << " entries: " << counts.input << " in, " << counts.output << " out, "
         << counts.cacheCreation << " cache writes, " << counts.cacheRead << " cache reads";
}

struct CopyCase {
    const char *name;
    std::vector<CopyLine> lines;
    Counts expected;
};

void PrintTo(const CopyCase &copyCase, std::ostream *out)
{
    *out << copyCase.name;
}

QByteArray lineOf(const CopyLine &line)
{
    QByteArray text = assistantLine(line.time, line.messageId, line.requestId ? line.requestId : "", line.input,
        line.output, line.cacheCreation, line.cacheRead);
    if (!line.requestId)
        text.replace(R"("requestId":"",)", "");
    if (line.sidechain)
        text.replace(R"("isSidechain":false)", R"("isSidechain":true)");
    return text;
}

class AnswerCopies : public UsageLogsTest, public testing::WithParamInterface<CopyCase>
{
};

TEST_P(AnswerCopies, CountEachAnswerOnceAtItsFinalSize)
{
    const QString project = useLogRoot() + u"/-work-app/"_s;
    std::map<std::string, QByteArray> files;
    for (const CopyLine &line : GetParam().lines)
        files[line.file] += lineOf(line) + '\n';
    for (const auto &[name, text] : files)
        writeFile(project + QString::fromStdString(name), text);

    ClaudeDataLoader loader;
    const ClaudeUsageEntries entries = loader.loadEntries(std::nullopt);
    Counts read{ entries.size() };
    qint64 weighted = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ClaudeUsageEntries::Record &record = entries.record(i);
        read.input += record.inputTokens;
        read.output += record.outputTokens;
        read.cacheCreation += record.cacheCreationTokens;
        read.cacheRead += record.cacheReadTokens;
        weighted += ClaudeSessionBlocks::costWeightedTokens(record);
    }
    EXPECT_EQ(read, GetParam().expected) << "the reader";

    // Every answer is on 2026-03-02: the day's figures, the totals and the five-hour block agree.
    const QDateTime now(QDate(2026, 3, 4), QTime(12, 0), QTimeZone::utc());
    const auto cost = ClaudeCostStatistics::compute(entries, now, QTimeZone::utc());
    ASSERT_TRUE(cost);
    const Counts expected = GetParam().expected;
    EXPECT_EQ(std::tuple(cost->totalInputTokens, cost->totalOutputTokens, cost->totalCacheCreationTokens,
                  cost->totalCacheReadTokens),
        std::tuple(expected.input, expected.output, expected.cacheCreation, expected.cacheRead))
        << "the cost statistics";
    const auto day = std::ranges::find_if(cost->heatmapBuckets,
        [](const ClaudeTokenDayBucket &bucket) { return bucket.date.date() == QDate(2026, 3, 2); });
    ASSERT_NE(day, cost->heatmapBuckets.cend());
    EXPECT_EQ(std::tuple(day->inputTokens, day->outputTokens, day->cacheCreationTokens, day->cacheReadTokens),
        std::tuple(expected.input, expected.output, expected.cacheCreation, expected.cacheRead))
        << "the day's bucket";

    const auto aggregates = UsageTokenHeatmap::aggregate(*cost, QTimeZone::utc(), u"/home/ada"_s);
    const UsageTokenHeatmapSelectionSummary &all = aggregates->allProjects.summary;
    EXPECT_EQ(all.totalTokens(), expected.input + expected.output + expected.cacheCreation + expected.cacheRead)
        << "the dashboard's tokens";
    EXPECT_EQ(aggregates->projectTokenTotals.value(u"/work/app"_s), all.totalTokens()) << "the terrain";

    const QList<ClaudeSessionBlock> blocks = ClaudeSessionBlocks::build(entries);
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks.first().costWeightedTokens, weighted) << "the five-hour block";
}

INSTANTIATE_TEST_SUITE_P(UsageLogReader, AnswerCopies,
    testing::Values(CopyCase{ "StreamedCopiesGrow",
                        { { "s.jsonl", "2026-03-02T10:00:00.100Z", "msg_1", "req_1", 5, 1, 300, 2000 },
                            { "s.jsonl", "2026-03-02T10:00:00.200Z", "msg_1", "req_1", 5, 3, 300, 2000 },
                            { "s.jsonl", "2026-03-02T10:00:01.000Z", "msg_1", "req_1", 5, 427, 300, 2000 } },
                        { 1, 5, 427, 300, 2000 } },
        CopyCase{ "LargestCopyWrittenFirst",
            { { "s.jsonl", "2026-03-02T10:00:00Z", "msg_1", "req_1", 5, 427, 300, 2000 },
                { "s.jsonl", "2026-03-02T10:00:01Z", "msg_1", "req_1", 5, 3, 300, 2000 } },
            { 1, 5, 427, 300, 2000 } },
        CopyCase{ "EqualCopies",
            { { "s.jsonl", "2026-03-02T10:00:00Z", "msg_1", "req_1", 5, 427, 300, 2000 },
                { "s.jsonl", "2026-03-02T10:00:00Z", "msg_1", "req_1", 5, 427, 300, 2000 },
                { "s.jsonl", "2026-03-02T10:00:01Z", "msg_1", "req_1", 5, 427, 300, 2000 },
                { "s.jsonl", "2026-03-02T10:01:00Z", "msg_2", "req_2", 7, 20, 0, 2300 } },
            { 2, 12, 447, 300, 4300 } },
        CopyCase{ "CopiesAcrossTwoFiles",
            { { "one.jsonl", "2026-03-02T10:00:00Z", "msg_1", "req_1", 5, 1, 300, 2000 },
                { "one.jsonl", "2026-03-02T10:00:01Z", "msg_1", "req_1", 5, 3, 300, 2000 },
                { "two.jsonl", "2026-03-02T11:00:00Z", "msg_1", "req_1", 5, 427, 300, 2000 },
                { "two.jsonl", "2026-03-02T11:01:00Z", "msg_2", "req_2", 7, 20, 0, 2300 } },
            { 2, 12, 447, 300, 4300 } },
        CopyCase{ "SidechainReplaysTheParent",
            { { "s.jsonl", "2026-03-02T10:00:00Z", "msg_1", "req_1", 5, 427, 300, 2000 },
                { "s/subagents/agent-a1.jsonl", "2026-03-02T10:05:00Z", "msg_1", "req_side", 5, 427, 300, 2000, true },
                { "s/subagents/agent-a1.jsonl", "2026-03-02T10:05:01Z", "msg_1", nullptr, 5, 427, 300, 2000, true } },
            { 1, 5, 427, 300, 2000 } },
        CopyCase{ "ReplayWrittenBeforeTheParentAndLarger",
            { { "s/subagents/agent-a1.jsonl", "2026-03-02T09:59:00Z", "msg_1", "req_side", 5, 900, 300, 9000, true },
                { "s.jsonl", "2026-03-02T10:00:00Z", "msg_1", "req_1", 5, 427, 300, 2000 } },
            { 1, 5, 427, 300, 2000 } },
        CopyCase{ "SidechainsOwnAnswerCounts",
            { { "s.jsonl", "2026-03-02T10:00:00Z", "msg_1", "req_1", 5, 427, 300, 2000 },
                { "s/subagents/agent-a1.jsonl", "2026-03-02T10:05:00Z", "msg_1", "req_side", 5, 427, 300, 2000, true },
                { "s/subagents/agent-a1.jsonl", "2026-03-02T10:05:02Z", "msg_side", "req_side", 40, 2, 0, 2000, true },
                { "s/subagents/agent-a1.jsonl", "2026-03-02T10:05:03Z", "msg_side", "req_side", 40, 60, 0, 2000,
                    true } },
            { 2, 45, 487, 300, 4000 } },
        CopyCase{ "MissingRequestIdKeepsEveryLine",
            { { "s.jsonl", "2026-03-02T10:00:00Z", "msg_1", nullptr, 5, 1, 0, 0 },
                { "s.jsonl", "2026-03-02T10:00:01Z", "msg_1", nullptr, 5, 3, 0, 0 } },
            { 2, 10, 4, 0, 0 } }),
    [](const auto &info) { return std::string(info.param.name); });

// An answer still streaming into its file: the next load reads the grown file and its final copy
// replaces the partial ones; an unchanged file is not read again.
TEST_F(UsageLogsTest, AGrowingFile_ReplacesItsPartialCopiesAtTheNextLoad)
{
    const QString path = useLogRoot() + u"/-work-app/s.jsonl"_s;
    QByteArray text = lineOf({ "", "2026-03-02T10:00:00Z", "msg_1", "req_1", 5, 1, 300, 2000 }) + '\n';
    writeFile(path, text);
    setModified(path, utc("2026-03-02T10:00:00Z"));
    ClaudeDataLoader loader;
    ASSERT_EQ(loader.loadEntries(std::nullopt).size(), 1);
    EXPECT_EQ(loader.loadEntries(std::nullopt).record(0).outputTokens, 1);
    EXPECT_EQ(loader.filesRead(), 1);

    text += lineOf({ "", "2026-03-02T10:00:02Z", "msg_1", "req_1", 5, 427, 300, 2000 }) + '\n';
    writeFile(path, text);
    setModified(path, utc("2026-03-02T10:00:02Z"));
    const ClaudeUsageEntries entries = loader.loadEntries(std::nullopt);
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.record(0).outputTokens, 427);
    EXPECT_EQ(loader.filesRead(), 2);
}

} // namespace
