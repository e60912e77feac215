#include "usage/claude_data_loader.h"
#include "usage/usage_log_format.h"
#include "usage_test_support.h"
#include "virtual_clock.h"

#include <QDir>

#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TestEnvironment::writeFile;

namespace {

constexpr qint64 second = 1'000'000'000;

struct TimestampCase {
    const char *name;
    const char *text;
    std::optional<qint64> expected; // nanoseconds since 1970
};

class Timestamps : public testing::TestWithParam<TimestampCase>
{
};

TEST_P(Timestamps, ParsesByPosition)
{
    EXPECT_EQ(UsageLogFormat::parseTimestamp(GetParam().text), GetParam().expected);
}

const qint64 tenAM = 1740823200LL * second; // 2025-03-01T10:00:00Z

INSTANTIATE_TEST_SUITE_P(UsageLogFormat, Timestamps,
    testing::Values(TimestampCase{ "Whole", "2025-03-01T10:00:00Z", tenAM },
        TimestampCase{ "Half", "2025-03-01T10:00:00.5Z", tenAM + second / 2 },
        TimestampCase{ "NineDigits", "2025-03-01T10:00:00.123456789Z", tenAM + 123456789 },
        TimestampCase{ "TenthDigit", "2025-03-01T10:00:00.1234567891Z", std::nullopt },
        TimestampCase{ "NineDigitsThenEnd", "2025-03-01T10:00:00.123456789", std::nullopt },
        TimestampCase{ "OffsetEast", "2025-03-01T10:00:00+02:00", tenAM - 2 * 3600 * second },
        TimestampCase{ "OffsetWestIntoTheNextDay", "2025-02-28T23:30:00-10:30", tenAM },
        TimestampCase{ "OffsetWithoutColon", "2025-03-01T15:30:00.5+0530", tenAM + second / 2 },
        TimestampCase{ "OffsetOfHoursOnly", "2025-03-01T07:00:00-03", tenAM },
        TimestampCase{ "OffsetNotWrittenAsOne", "2025-03-01T10:00:00+2", tenAM },
        TimestampCase{ "OffsetOutOfRange", "2025-03-01T10:00:00+25:00", tenAM },
        TimestampCase{ "NineteenCharacters", "2025-03-01T10:00:00", std::nullopt },
        TimestampCase{ "BlankForT", "2025-03-01 10:00:00Z", std::nullopt },
        TimestampCase{ "DotWithoutDigits", "2025-03-01T10:00:00.Z", tenAM },
        TimestampCase{ "LetterAfterSeconds", "2025-03-01T10:00:00X", std::nullopt },
        TimestampCase{ "MonthRollsOver", "2024-13-01T10:00:00Z", tenAM - 59LL * 86400 * second },
        TimestampCase{ "OtherScriptNumeralSkipped", "2025-03-01T10:00:00.5\u0663Z", tenAM + second / 2 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UsageLogFormat, ParseUsageLine_ReadsTheRecordAsTheCLIWritesIt)
{
    const auto entry = UsageLogFormat::parseUsageLine(
        assistantLine("2025-03-01T10:00:00Z", "msg_1", "req_1", 1000, 200, 3, 9, "claude-opus-4-5", "/work/./app/"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->timestampNs, tenAM);
    EXPECT_EQ(std::tuple(entry->inputTokens, entry->outputTokens, entry->cacheCreationTokens, entry->cacheReadTokens),
        std::tuple(1000, 200, 3, 9));
    EXPECT_EQ(entry->model, u"claude-opus-4-5"_s);
    EXPECT_EQ(entry->messageId, u"msg_1"_s);
    EXPECT_EQ(entry->requestId, u"req_1"_s);
    EXPECT_EQ(entry->projectPath, u"/work/app"_s);
}

struct LineCase {
    const char *name;
    const char *line;
    bool gives;
    qint64 input = 0;
    qint64 output = 0;
    const char *messageId = nullptr;
    const char *projectPath = nullptr; // with the fallback /fallback
};

class UsageLines : public testing::TestWithParam<LineCase>
{
};

TEST_P(UsageLines, GiveTheRecordTheLineHolds)
{
    const LineCase &c = GetParam();
    const auto entry = UsageLogFormat::parseUsageLine(QByteArray(c.line), u"/fallback"_s);
    ASSERT_EQ(entry.has_value(), c.gives);
    if (!entry)
        return;
    EXPECT_EQ(entry->inputTokens, c.input);
    EXPECT_EQ(entry->outputTokens, c.output);
    EXPECT_EQ(entry->messageId, c.messageId ? std::optional(QString::fromUtf8(c.messageId)) : std::nullopt);
    EXPECT_EQ(entry->projectPath, c.projectPath ? std::optional(QString::fromUtf8(c.projectPath)) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(UsageLogFormat, UsageLines,
    testing::Values(
        LineCase{ "UserLineWithDeepUsage",
            R"({"type":"user","timestamp":"2025-03-01T10:00:00Z","toolUseResult":{"usage":{"input_tokens":5}}})", true,
            0, 0, nullptr, "/fallback" },
        LineCase{ "StringCountsAreZero",
            R"({"type":"assistant","timestamp":"2025-03-01T10:00:00Z","message":{"usage":{"input_tokens":"5","output_tokens":2}}})",
            true, 0, 2, nullptr, "/fallback" },
        LineCase{ "WholeDoubleCounts",
            R"({"type":"assistant","timestamp":"2025-03-01T10:00:00Z","message":{"usage":{"input_tokens":5.0,"output_tokens":2.5,"outputTokens":7}}})",
            true, 5, 7, nullptr, "/fallback" },
        LineCase{ "CamelCaseKeys", R"({"timestamp":"2025-03-01T10:00:00Z","usage":{"inputTokens":4,"outputTokens":6}})",
            true, 4, 6, nullptr, "/fallback" },
        LineCase{ "AssistantPrefersTheMessageUsage",
            R"({"type":"assistant","timestamp":"2025-03-01T10:00:00Z","usage":{"input_tokens":1},"message":{"usage":{"input_tokens":2}}})",
            true, 2, 0, nullptr, "/fallback" },
        LineCase{ "OthersPreferTheTopLevelUsage",
            R"({"type":"progress","timestamp":"2025-03-01T10:00:00Z","usage":{"input_tokens":1},"message":{"usage":{"input_tokens":2}}})",
            true, 1, 0, nullptr, "/fallback" },
        LineCase{ "MessageIdBeatsTopLevelId",
            R"({"timestamp":"2025-03-01T10:00:00Z","message_id":"top","message":{"id":"inner"},"usage":{}})", true, 0,
            0, "inner", "/fallback" },
        LineCase{ "BlankCwdLeavesNoProject",
            R"({"timestamp":"2025-03-01T10:00:00Z","cwd":"  ","projectPath":"/p","usage":{}})", true, 0, 0, nullptr,
            nullptr },
        LineCase{ "NonStringCwdFallsThrough",
            R"({"timestamp":"2025-03-01T10:00:00Z","cwd":7,"workingDirectory":"/w","usage":{}})", true, 0, 0, nullptr,
            "/w" },
        LineCase{ "SyntheticModel", R"({"timestamp":"2025-03-01T10:00:00Z","model":"<synthetic>","usage":{}})", false },
        LineCase{ "SyntheticOnlyInsideMessage",
            R"({"timestamp":"2025-03-01T10:00:00Z","message":{"model":"<synthetic>"},"usage":{}})", true, 0, 0, nullptr,
            "/fallback" },
        LineCase{ "NoTimestamp", R"({"usage":{"input_tokens":1}})", false },
        LineCase{ "TimestampNotAString", R"({"timestamp":1740823200,"usage":{}})", false },
        LineCase{ "NotAnObject", R"(["timestamp","usage"])", false },
        LineCase{ "CutOff", R"({"timestamp":"2025-03-01T10:00:00Z","usage":{"input_tokens":1)", false },
        LineCase{ "TwoObjects", R"({"timestamp":"2025-03-01T10:00:00Z","usage":{}} {})", false }),
    [](const auto &info) { return std::string(info.param.name); });

class UsageLogReader : public UsageLogsTest
{
};

TEST_F(UsageLogReader, DataPaths_FollowTheVariables)
{
    const QString home = TestEnvironment::scratchHome();
    QDir().mkpath(home + u"/.claude/projects"_s);
    EXPECT_EQ(ClaudeDataLoader::dataPaths(), QStringList{ home + u"/.claude/projects"_s });
    QDir().mkpath(home + u"/.config/claude/projects"_s);
    EXPECT_EQ(ClaudeDataLoader::dataPaths(),
        (QStringList{ home + u"/.claude/projects"_s, home + u"/.config/claude/projects"_s }));

    qputenv("CLAUDE_DATA_PATH", "~/one");
    EXPECT_EQ(ClaudeDataLoader::dataPaths(), QStringList{ home + u"/one"_s });
    // The list decides when it is set at all, also when it names nothing.
    for (const QByteArray &value : { QByteArray(""), QByteArray(":"), QByteArray("::") }) {
        qputenv("CLAUDE_DATA_PATHS", value);
        EXPECT_EQ(ClaudeDataLoader::dataPaths(), QStringList()) << value.constData();
    }
    qputenv("CLAUDE_DATA_PATHS", "~/a::/b");
    EXPECT_EQ(ClaudeDataLoader::dataPaths(), (QStringList{ home + u"/a"_s, u"/b"_s }));
}

// The folders the application runs claude with: the default one, the process's CLAUDE_CONFIG_DIR
// and every account's, each read once, also where an account's history links to another's.
TEST_F(UsageLogReader, DataPaths_ReadEveryConfigurationFolderOnce)
{
    const QString home = TestEnvironment::scratchHome();
    const QByteArray line = R"({"timestamp":"2025-03-01T10:00:00Z","usage":{"input_tokens":1}})";
    writeFile(home + u"/.claude/projects/-a/s.jsonl"_s, line);
    writeFile(home + u"/configured/projects/-b/s.jsonl"_s, line);
    writeFile(home + u"/accounts/one/projects/-c/s.jsonl"_s, line);
    QDir().mkpath(home + u"/accounts/two"_s);
    ASSERT_TRUE(QFile::link(home + u"/configured/projects"_s, home + u"/accounts/two/projects"_s));
    QDir().mkpath(home + u"/accounts/new"_s); // no history yet
    qputenv("CLAUDE_CONFIG_DIR", QFile::encodeName(home + u"/configured"_s));

    const QStringList accounts{ home + u"/accounts/one"_s, home + u"/accounts/two"_s, home + u"/accounts/new"_s,
        home + u"/accounts/one/"_s };
    EXPECT_EQ(ClaudeDataLoader::dataPaths(accounts),
        (QStringList{
            home + u"/.claude/projects"_s, home + u"/configured/projects"_s, home + u"/accounts/one/projects"_s }));
    ClaudeDataLoader loader;
    EXPECT_EQ(loader.loadEntries(std::nullopt).size(), 2); // without the accounts
    loader.setConfigDirectories(accounts);
    const ClaudeUsageEntries entries = loader.loadEntries(std::nullopt);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.projectPath(2), u"/c"_s);
    EXPECT_EQ(loader.filesRead(), 3);
}

// One account's limits are estimated from its own folder's logs alone: another account's answers
// count only in the totals of every folder. An account whose history links to the shared one reads
// the shared one.
TEST_F(UsageLogReader, AnAccountsEstimate_ReadsOnlyItsOwnFolder)
{
    const QString home = TestEnvironment::scratchHome();
    VirtualClock clock(utc("2025-03-08T12:00:00Z"));
    writeFile(home + u"/.claude/projects/-a/s.jsonl"_s,
        assistantLine("2025-03-08T11:00:00Z", "m1", "r1", 700'000, 15'600)); // 778,000 weighted
    writeFile(
        home + u"/accounts/one/projects/-b/s.jsonl"_s, assistantLine("2025-03-08T11:10:00Z", "m2", "r2", 1'000, 0));
    QDir().mkpath(home + u"/accounts/two"_s);
    ASSERT_TRUE(QFile::link(home + u"/.claude/projects"_s, home + u"/accounts/two/projects"_s));
    QDir().mkpath(home + u"/accounts/new"_s); // no history yet

    ClaudeDataLoader loader(clock);
    const QStringList accounts{ home + u"/accounts/one"_s, home + u"/accounts/two"_s, home + u"/accounts/new"_s };
    loader.setConfigDirectories(accounts);
    EXPECT_EQ(loader.loadEntries(std::nullopt).size(), 2);
    EXPECT_EQ(loader.loadAccountEntries(accounts[0], std::nullopt).size(), 1);
    EXPECT_EQ(loader.loadAccountEntries(accounts[1], std::nullopt).size(), 1);
    EXPECT_TRUE(loader.loadAccountEntries(accounts[2], std::nullopt).isEmpty());

    const std::optional<ClaudeSessionUsage> one = loader.localSessionEstimate(accounts[0]);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->currentTokens, 1'000);
    EXPECT_EQ(one->weeklyTokens, 1'000);
    const std::optional<ClaudeSessionUsage> primary = loader.localSessionEstimate(std::nullopt);
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->currentTokens, 778'000);
    EXPECT_FALSE(loader.localSessionEstimate(accounts[2]));
    // The account loads kept the other folders' logs read: a load of every folder reads nothing again.
    const qint64 read = loader.filesRead();
    EXPECT_EQ(loader.loadEntries(std::nullopt).size(), 2);
    EXPECT_EQ(loader.filesRead(), read);
}

TEST_F(UsageLogReader, EmptyDataPaths_LoadNothingThoughTheDefaultFolderHasLogs)
{
    const QString home = TestEnvironment::scratchHome();
    writeFile(home + u"/.claude/projects/-work-app/s.jsonl"_s, assistantLine("2025-03-01T10:00:00Z", "m", "r", 1, 1));
    qputenv("CLAUDE_DATA_PATHS", "");
    ClaudeDataLoader loader;
    EXPECT_TRUE(loader.loadEntries(std::nullopt).isEmpty());
    qunsetenv("CLAUDE_DATA_PATHS");
    EXPECT_EQ(loader.loadEntries(std::nullopt).size(), 1);
}

TEST_F(UsageLogReader, FindsOnlyVisibleJsonlFiles)
{
    const QString root = useLogRoot();
    const QByteArray line = assistantLine("2025-03-01T10:00:00Z", "m", "r", 1, 1);
    writeFile(root + u"/-work-app/a.jsonl"_s, line);
    writeFile(root + u"/-work-app/deeper/still/b.jsonl"_s, line);
    writeFile(root + u"/-work-app/x.JSONL"_s, line);
    writeFile(root + u"/-work-app/.hidden.jsonl"_s, line);
    writeFile(root + u"/.hidden/c.jsonl"_s, line);
    writeFile(root + u"/-work-app/notes.txt"_s, line);

    QStringList found;
    for (const auto &file : ClaudeDataLoader::findJSONLFiles(std::nullopt))
        found.append(file.path.mid(root.size()));
    EXPECT_EQ(found, (QStringList{ u"/-work-app/a.jsonl"_s, u"/-work-app/deeper/still/b.jsonl"_s }));
}

// The folders are listed on several threads; the files still come in the order of one walk, which
// decides the order of entries with equal times.
TEST_F(UsageLogReader, ManyProjectFolders_KeepTheWalksOrderForEqualTimes)
{
    const QString root = useLogRoot();
    QList<qint64> expected;
    for (int folder = 0; folder < 40; ++folder) {
        // Names whose order is not the order they are written in.
        const int number = (folder * 17) % 40;
        writeFile(root + u"/-p%1/deeper/s.jsonl"_s.arg(number, 2, 10, QLatin1Char('0')),
            R"({"timestamp":"2025-03-01T10:00:00Z","usage":{"input_tokens":)" + QByteArray::number(number) + "}}");
        expected.append(number);
    }
    std::ranges::sort(expected);
    ClaudeDataLoader loader;
    QList<qint64> loaded;
    for (const ClaudeUsageEntry &entry : loader.loadEntries(std::nullopt).toList())
        loaded.append(entry.inputTokens);
    EXPECT_EQ(loaded, expected);
    QStringList found;
    for (const auto &file : ClaudeDataLoader::findJSONLFiles(std::nullopt))
        found.append(file.path.mid(root.size()));
    EXPECT_EQ(found.size(), 40);
    EXPECT_TRUE(std::ranges::is_sorted(found));
}

TEST_F(UsageLogReader, FallbackProjectPath_DecodesTheProjectFolder)
{
    const QStringList roots{ u"/Users/me/.claude/projects"_s };
    EXPECT_EQ(
        ClaudeDataLoader::fallbackProjectPath(u"/Users/me/.claude/projects/-Users-me-work-app/0a1b.jsonl"_s, roots),
        u"/Users/me/work/app"_s);
    // A dash of the project's own name reads as a slash too; a file deeper down counts by its folder.
    EXPECT_EQ(
        ClaudeDataLoader::fallbackProjectPath(u"/Users/me/.claude/projects/-Users-me-my-app/x/0a1b.jsonl"_s, roots),
        u"/Users/me/my/app"_s);
    EXPECT_EQ(ClaudeDataLoader::fallbackProjectPath(u"/elsewhere/-a/s.jsonl"_s, roots), std::nullopt);
}

TEST_F(UsageLogReader, MergesSortsAndCountsAnAnswerOnceAcrossFiles)
{
    const QString root = useLogRoot();
    // The same answer in two files (a resumed session copies it): counted once.
    writeFile(root + u"/-work-app/one.jsonl"_s,
        assistantLine("2025-03-01T10:05:00Z", "msg_a", "req_a", 10, 1) + '\n'
            + assistantLine("2025-03-01T10:01:00Z", "msg_b", "req_b", 20, 2) + '\n');
    // No line feed after the last line.
    writeFile(root + u"/-work-app/two.jsonl"_s,
        assistantLine("2025-03-01T10:03:00Z", "msg_a", "req_a", 30, 3) + "\r\n\n"
            + R"({"type":"user","timestamp":"2025-03-01T10:02:00Z","message":{"content":"no usage here"}})" + '\n'
            + R"({"timestamp":"2025-03-01T10:04:00Z","usage":{"input_tokens":40}})");

    ClaudeDataLoader loader;
    const QList<ClaudeUsageEntry> entries = loader.loadEntries(std::nullopt).toList();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].inputTokens, 20);
    EXPECT_EQ(entries[1].inputTokens, 30); // 10:03, the larger copy of msg_a
    EXPECT_EQ(entries[2].inputTokens, 40); // no ids: always kept
    EXPECT_EQ(entries[2].projectPath, u"/work/app"_s); // from the folder's name
}

TEST_F(UsageLogReader, AFolderNamedTwice_KeepsAnswersWithIdsOnce)
{
    const QString root = useLogRoot();
    writeFile(root + u"/-work-app/s.jsonl"_s,
        assistantLine("2025-03-01T10:00:00Z", "m", "r", 1, 1) + '\n'
            + R"({"timestamp":"2025-03-01T11:00:00Z","usage":{"input_tokens":2}})");
    qputenv("CLAUDE_DATA_PATHS", QFile::encodeName(root + u':' + TestEnvironment::scratchHome() + u"/./logs"_s));
    ClaudeDataLoader loader;
    EXPECT_EQ(loader.loadEntries(std::nullopt).size(), 3);
}

TEST_F(UsageLogReader, ADateSelectsFilesNotEntries)
{
    const QString root = useLogRoot();
    const QString old = writeFile(root + u"/-a/old.jsonl"_s, assistantLine("2025-01-01T10:00:00Z", "m1", "r1", 1, 1));
    const QString recent = writeFile(root + u"/-a/recent.jsonl"_s,
        assistantLine("2024-12-01T10:00:00Z", "m2", "r2", 2, 1) + '\n'
            + assistantLine("2025-03-01T10:00:00Z", "m3", "r3", 3, 1));
    setModified(old, utc("2025-02-01T00:00:00Z"));
    setModified(recent, utc("2025-03-01T10:00:00Z"));

    ClaudeDataLoader loader;
    const QList<ClaudeUsageEntry> entries = loader.loadEntries(utc("2025-02-22T00:00:00Z")).toList();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].inputTokens, 2); // older than the date, but its file changed after it
    EXPECT_TRUE(loader.loadEntries(utc("2025-03-02T00:00:00Z")).isEmpty());
}

TEST_F(UsageLogReader, Cache_ReadsOnlyFilesThatChanged)
{
    const QString root = useLogRoot();
    const QString first = writeFile(root + u"/-a/one.jsonl"_s, assistantLine("2025-03-01T10:00:00Z", "m1", "r1", 1, 1));
    const QString second
        = writeFile(root + u"/-a/two.jsonl"_s, assistantLine("2025-03-01T11:00:00Z", "m2", "r2", 2, 1));
    setModified(first, utc("2025-03-01T10:00:00Z"));
    setModified(second, utc("2025-03-01T11:00:00Z"));
    ClaudeDataLoader loader;
    EXPECT_EQ(loader.loadEntries(std::nullopt).size(), 2);
    EXPECT_EQ(loader.filesRead(), 2);

    // Unchanged: nothing is opened, also by a load of the last week that sees one of the files.
    EXPECT_EQ(loader.loadEntries(std::nullopt).size(), 2);
    EXPECT_EQ(loader.loadEntries(utc("2025-03-01T10:30:00Z")).size(), 1);
    EXPECT_EQ(loader.filesRead(), 2);

    // A file that grew is read again; its neighbour is not, and a full load after a dated one
    // still finds the older file in the cache.
    writeFile(second,
        assistantLine("2025-03-01T11:00:00Z", "m2", "r2", 2, 1) + '\n'
            + assistantLine("2025-03-01T12:00:00Z", "m3", "r3", 3, 1));
    setModified(second, utc("2025-03-01T12:00:00Z"));
    EXPECT_EQ(loader.loadEntries(std::nullopt).size(), 3);
    EXPECT_EQ(loader.filesRead(), 3);

    // A deleted file's records go with it.
    QFile::remove(second);
    EXPECT_EQ(loader.loadEntries(std::nullopt).size(), 1);
    EXPECT_EQ(loader.filesRead(), 3);
}

// A load after an unchanged one sees every kind of change below the roots, however deep: a log made
// in a new folder, a log that grew or was only touched, a log renamed, a folder removed.
TEST_F(UsageLogReader, AReloadSeesEveryChangeBelowTheRoots)
{
    const QString root = useLogRoot();
    const QString session = root + u"/-a/session"_s;
    const QString kept = writeFile(root + u"/-a/kept.jsonl"_s, assistantLine("2025-03-01T09:00:00Z", "m0", "r0", 1, 1));
    ClaudeDataLoader loader;
    ASSERT_EQ(loader.loadEntries(std::nullopt).size(), 1);
    ASSERT_EQ(loader.loadEntries(std::nullopt).size(), 1);

    const QString agent
        = writeFile(session + u"/subagents/agent.jsonl"_s, assistantLine("2025-03-01T10:00:00Z", "m1", "r1", 1, 1));
    EXPECT_EQ(loader.loadEntries(std::nullopt).size(), 2) << "a log in a new folder";
    writeFile(agent,
        assistantLine("2025-03-01T10:00:00Z", "m1", "r1", 1, 1) + '\n'
            + assistantLine("2025-03-01T11:00:00Z", "m2", "r2", 1, 1));
    EXPECT_EQ(loader.loadEntries(std::nullopt).size(), 3) << "a log that grew";
    const qint64 read = loader.filesRead();
    setModified(kept, utc("2025-03-02T09:00:00Z"));
    EXPECT_EQ(loader.loadEntries(std::nullopt).size(), 3);
    EXPECT_EQ(loader.filesRead(), read + 1) << "a log touched is read again";
    ASSERT_TRUE(QFile::rename(agent, session + u"/subagents/agent.txt"_s));
    EXPECT_EQ(loader.loadEntries(std::nullopt).size(), 1) << "a log renamed away";
    ASSERT_TRUE(QFile::rename(session + u"/subagents/agent.txt"_s, agent));
    EXPECT_EQ(loader.loadEntries(std::nullopt).size(), 3) << "a log renamed back";
    ASSERT_TRUE(QDir(session).removeRecursively());
    EXPECT_EQ(loader.loadEntries(std::nullopt).size(), 1) << "a folder removed";
    writeFile(session + u"/again.jsonl"_s, assistantLine("2025-03-01T12:00:00Z", "m3", "r3", 1, 1));
    EXPECT_EQ(loader.loadEntries(std::nullopt).size(), 2) << "a folder made again where one was removed";
}

TEST_F(UsageLogReader, AnUnreadableFileGivesNoEntriesAndIsTriedAgain)
{
    const QString root = useLogRoot();
    writeFile(root + u"/-a/good.jsonl"_s, assistantLine("2025-03-01T10:00:00Z", "m1", "r1", 1, 1));
    const QString fifo = root + u"/-a/pipe.jsonl"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ClaudeDataLoader loader;
    EXPECT_EQ(loader.loadEntries(std::nullopt).size(), 1); // the FIFO is not waited on
    EXPECT_EQ(loader.loadEntries(std::nullopt).size(), 1);
    EXPECT_EQ(loader.filesRead(), 3); // the FIFO was tried twice, the good file read once
}

TEST_F(UsageLogReader, ALineLongerThanTheReadBufferIsReadWhole)
{
    const QString root = useLogRoot();
    const QByteArray filler(3 * 1024 * 1024, 'x');
    const QByteArray longLine = R"({"type":"assistant","message":{"id":"m","content":[{"type":"text","text":")" + filler
        + R"("}],"usage":{"input_tokens":7}},"requestId":"r","timestamp":"2025-03-01T10:00:00Z"})";
    const QByteArray otherAnswer = QByteArray(longLine).replace("\"m\"", "\"n\"");
    writeFile(root + u"/-a/long.jsonl"_s, QByteArray(5000, '\n') + longLine + '\n' + otherAnswer);
    ClaudeDataLoader loader;
    const ClaudeUsageEntries entries = loader.loadEntries(std::nullopt);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.record(1).inputTokens, 7);
}

} // namespace
