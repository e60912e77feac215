#include "model/run_log.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

AgentRunLogEntry entry(AgentRunLogKind kind, const QString &text)
{
    return AgentRunLogEntry{
        .id = text, .timestamp = QDateTime::currentDateTimeUtc(), .kind = kind, .text = text, .detailText = std::nullopt
    };
}

QStringList texts(const AgentRunRecord &record)
{
    QStringList result;
    for (const AgentRunLogEntry &e : record.logEntries)
        result.append(e.text);
    return result;
}

bool endsWithMarker(const AgentRunRecord &record)
{
    return !record.logEntries.isEmpty() && record.logEntries.constLast().kind == AgentRunLogKind::Info
        && record.logEntries.constLast().text == RunLog::truncationMarker;
}

qsizetype markerCount(const AgentRunRecord &record)
{
    return std::count_if(record.logEntries.cbegin(), record.logEntries.cend(),
        [](const auto &e) { return e.text == RunLog::truncationMarker; });
}

} // namespace

TEST(RunLogAppend, StoresTrimmedEntryWithFreshIdAndDetail)
{
    AgentRunRecord record;
    const QDateTime before = QDateTime::currentDateTimeUtc();
    RunLog::appendRunLogEntry(record, AgentRunLogKind::Command, u"  npm test \n"_s, u"  \n"_s);
    RunLog::appendRunLogEntry(record, AgentRunLogKind::Stdout, u"ok"_s, u" details "_s);
    ASSERT_EQ(record.logEntries.size(), 2);
    const AgentRunLogEntry &first = record.logEntries[0];
    EXPECT_EQ(first.text, u"npm test"_s);
    EXPECT_EQ(first.detailText, std::nullopt) << "a blank detail is stored as absent";
    EXPECT_EQ(first.id, first.id.toUpper());
    EXPECT_EQ(first.id.size(), 36);
    EXPECT_NE(first.id, record.logEntries[1].id);
    EXPECT_GE(first.timestamp, before);
    EXPECT_EQ(record.logEntries[1].detailText, u"details"_s);
    EXPECT_FALSE(record.isLogTruncated);
}

TEST(RunLogAppend, IgnoresBlankTextAndARepeatOfTheLastEntry)
{
    AgentRunRecord record;
    RunLog::appendRunLogEntry(record, AgentRunLogKind::Stdout, u"line"_s);
    const AgentRunRecord unchanged = record;
    RunLog::appendRunLogEntry(record, AgentRunLogKind::Stdout, u" \n\t"_s);
    RunLog::appendRunLogEntry(record, AgentRunLogKind::Stdout, u" line "_s);
    EXPECT_EQ(record, unchanged);
    RunLog::appendRunLogEntry(record, AgentRunLogKind::Stderr, u"line"_s);
    EXPECT_EQ(record.logEntries.size(), 2) << "the same text of another kind is a new entry";
}

TEST(RunLogAppend, MilestoneDiffersOnlyInCaseAndSpacingIsDropped)
{
    AgentRunRecord record;
    RunLog::appendRunLogEntry(record, AgentRunLogKind::Milestone, u"Reading   the Parser"_s);
    RunLog::appendRunLogEntry(record, AgentRunLogKind::Stdout, u"between"_s);
    RunLog::appendRunLogEntry(record, AgentRunLogKind::Milestone, u"reading the\tparser"_s);
    EXPECT_EQ(texts(record), (QStringList{ u"Reading   the Parser"_s, u"between"_s }));
    RunLog::appendRunLogEntry(record, AgentRunLogKind::Stdout, u"reading the parser"_s);
    EXPECT_EQ(record.logEntries.size(), 3) << "only milestones are compared by key";
}

TEST(RunLogAppend, CountBoundDropsOldestCommandsWhenNothingIsExpendable)
{
    AgentRunRecord record;
    for (int i = 0; i < 1400; ++i)
        record.logEntries.append(entry(AgentRunLogKind::Command, u"command %1"_s.arg(i)));
    RunLog::appendRunLogEntry(record, AgentRunLogKind::Command, u"command 1400"_s);
    EXPECT_TRUE(record.isLogTruncated);
    ASSERT_EQ(record.logEntries.size(), 1401);
    EXPECT_EQ(record.logEntries.first().text, u"command 1"_s);
    EXPECT_EQ(record.logEntries[1399].text, u"command 1400"_s);
    EXPECT_TRUE(endsWithMarker(record));
}

TEST(RunLogAppend, CountBoundDropsOldestOutputAndInfoFirst)
{
    AgentRunRecord record;
    record.logEntries.append(entry(AgentRunLogKind::Command, u"oldest command"_s));
    record.logEntries.append(entry(AgentRunLogKind::Stdout, u"output 0"_s));
    record.logEntries.append(entry(AgentRunLogKind::Info, u"info 0"_s));
    for (int i = 0; i < 1397; ++i)
        record.logEntries.append(entry(AgentRunLogKind::Stdout, u"output %1"_s.arg(i + 1)));
    RunLog::appendRunLogEntry(record, AgentRunLogKind::Milestone, u"new"_s);
    RunLog::appendRunLogEntry(record, AgentRunLogKind::Milestone, u"newer"_s);
    const QStringList all = texts(record);
    EXPECT_EQ(all.first(), u"oldest command"_s);
    EXPECT_FALSE(all.contains(u"output 0"_s));
    EXPECT_FALSE(all.contains(u"info 0"_s));
    EXPECT_EQ(all.size(), 1401);
    EXPECT_EQ(markerCount(record), 1);
}

TEST(RunLogAppend, MarkerFollowsEveryAcceptedAppendAndARejectedOneLeavesItInPlace)
{
    AgentRunRecord record;
    record.isLogTruncated = true;
    RunLog::appendRunLogEntry(record, AgentRunLogKind::Command, u"a"_s);
    RunLog::appendRunLogEntry(record, AgentRunLogKind::Command, u"b"_s);
    EXPECT_EQ(texts(record), (QStringList{ u"a"_s, u"b"_s, RunLog::truncationMarker }));
    const AgentRunRecord unchanged = record;
    RunLog::appendRunLogEntry(record, AgentRunLogKind::Command, u"b"_s);
    EXPECT_EQ(record, unchanged);
}

TEST(RunLogAppend, TextBoundCountsUtf8BytesOfTextAndDetail)
{
    AgentRunRecord record;
    // Two-byte characters: 40 entries of 4096 characters hold 320 KiB of text and as much detail.
    const QString half(4096, QChar(u'\u00e9'));
    for (int i = 0; i < 40; ++i) {
        record.logEntries.append(entry(i % 2 ? AgentRunLogKind::Command : AgentRunLogKind::Stdout, half));
        record.logEntries.last().detailText = half;
        record.logEntries.last().text += QString::number(i);
    }
    RunLog::appendRunLogEntry(record, AgentRunLogKind::Command, u"last"_s);
    EXPECT_TRUE(record.isLogTruncated);
    EXPECT_TRUE(endsWithMarker(record));
    qsizetype bytes = 0;
    for (const AgentRunLogEntry &e : record.logEntries) {
        if (e.text != RunLog::truncationMarker)
            bytes += e.text.toUtf8().size() + (e.detailText ? e.detailText->toUtf8().size() : 0);
    }
    EXPECT_LE(bytes, RunLog::textByteLimit);
    // Only the oldest output entry had to go; every command stays.
    const QStringList all = texts(record);
    EXPECT_FALSE(all.contains(half + u"0"_s));
    EXPECT_TRUE(all.contains(half + u"2"_s));
    EXPECT_EQ(std::count_if(record.logEntries.cbegin(), record.logEntries.cend(),
                  [](const auto &e) { return e.kind == AgentRunLogKind::Command; }),
        21);
}

TEST(RunLogAppend, TextBoundKeepsTheNewestEntryWhenOnlyItIsLeft)
{
    AgentRunRecord record;
    record.logEntries.append(entry(AgentRunLogKind::Command, QString(400'000, u'a')));
    RunLog::appendRunLogEntry(record, AgentRunLogKind::Command, QString(700'000, u'b'));
    ASSERT_EQ(record.logEntries.size(), 2);
    EXPECT_TRUE(record.logEntries.first().text.startsWith(u'b'));
    EXPECT_TRUE(endsWithMarker(record));
}

struct EditedLineCase {
    const char *name;
    QString text;
    std::optional<RunLog::EditedLogLine> parsed;
};

class EditedLogLines : public testing::TestWithParam<EditedLineCase>
{
};

TEST_P(EditedLogLines, Parse)
{
    EXPECT_EQ(RunLog::parseEditedLogLine(GetParam().text), GetParam().parsed);
}

INSTANTIATE_TEST_SUITE_P(RunLog, EditedLogLines,
    testing::Values(
        EditedLineCase{ "Plain", u"Edited docs/guide.md +12 -3"_s, RunLog::EditedLogLine{ u"docs/guide.md"_s, 12, 3 } },
        EditedLineCase{ "PathWithBlanks", u"Edited  My Docs/a b.txt\t+0  -7"_s,
            RunLog::EditedLogLine{ u"My Docs/a b.txt"_s, 0, 7 } },
        EditedLineCase{ "OnlyBlanksForAPath", u"Edited   +12 -3"_s, std::nullopt },
        EditedLineCase{ "CountTooLarge", u"Edited a.txt +99999999999999999999 -1"_s, std::nullopt },
        EditedLineCase{ "TrailingText", u"Edited a.txt +1 -1 more"_s, std::nullopt },
        EditedLineCase{ "LowerCaseVerb", u"edited a.txt +1 -1"_s, std::nullopt },
        EditedLineCase{ "SecondLine", u"Edited a.txt +1 -1\nEdited b.txt +2 -2"_s, std::nullopt }),
    [](const auto &info) { return std::string(info.param.name); });

// The line was made with one arg() after another, which replaced a "%2" in a file name by the count
// and logged an edit of a file that does not exist.
TEST(RunLog, TheEditedLineWrittenIsTheOneRead)
{
    const struct {
        QString path;
        QString line;
    } cases[] = {
        { u"/w/src/main.c"_s, u"Edited main.c +4 -1"_s },
        { u"/w/b%2.h"_s, u"Edited b%2.h +4 -1"_s },
        { u"/w/docs/"_s, u"Edited docs +4 -1"_s },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RunLog::editedLogLine(c.path, 4, 1), c.line);
        const auto read = RunLog::parseEditedLogLine(c.line);
        ASSERT_TRUE(read) << c.line.toStdString();
        EXPECT_EQ(read->additions, 4);
    }
}

TEST(RunLog, EditedFilesMergeByPathWithoutCaseAndSortByPath)
{
    const QList<AgentRunLogEntry> entries{
        entry(AgentRunLogKind::Milestone, u"  Edited src/Zeta.cpp +5 -1  "_s),
        entry(AgentRunLogKind::Stdout, u"Edited SRC/zeta.cpp +2 -9"_s),
        entry(AgentRunLogKind::Info, u"Edited big.txt +1201 -0"_s),
        entry(AgentRunLogKind::Info, u"Edited alpha.md +1200 -0"_s),
        entry(AgentRunLogKind::Command, u"Editing src/other.cpp"_s),
    };
    const QList<AgentRunEditedFile> expected{
        { u"alpha.md"_s, 1200, 0, false },
        { u"big.txt"_s, 1201, 0, true },
        { u"src/Zeta.cpp"_s, 5, 9, false },
    };
    EXPECT_EQ(RunLog::editedFilesFromLog(entries), expected);
    EXPECT_EQ(RunLog::editedPathKeysFromLog(entries),
        (QSet<QString>{
            u"src/zeta.cpp"_s, u"zeta.cpp"_s, u"big.txt"_s, u"alpha.md"_s, u"src/other.cpp"_s, u"other.cpp"_s }));
}

TEST(RunLog, InsertingEditedFilesKeepsThoseAlreadyThere)
{
    QHash<QString, AgentRunEditedFile> map{ { u"a"_s, { u"a.txt"_s, 1, 1, false } } };
    RunLog::insertEditedFilesKeepingExisting(
        { { u"a"_s, { u"A.txt"_s, 9, 9, false } }, { u"b"_s, { u"b.txt"_s, 2, 0, false } } }, map);
    EXPECT_EQ(map.value(u"a"_s).additions, 1);
    EXPECT_EQ(map.value(u"b"_s).path, u"b.txt"_s);
}

// A step's line keeps its entry id: a later text replaces the earlier one by a new last entry, with
// the time the step got there.
TEST(RunLogSettle, ALaterLineOfAStepReplacesItsEntry)
{
    AgentRunRecord record;
    RunLog::appendRunLogEntry(record, AgentRunLogKind::Milestone, u"Reading a.txt"_s);
    RunLog::settleRunLogEntry(record, u"tool-use-1"_s, u" Waiting for approval: touch m "_s);
    ASSERT_EQ(record.logEntries.size(), 2);
    const AgentRunLogEntry waiting = record.logEntries[1];
    EXPECT_EQ(waiting.id, u"tool-use-1"_s);
    EXPECT_EQ(waiting.text, u"Waiting for approval: touch m"_s);
    EXPECT_EQ(waiting.kind, AgentRunLogKind::Milestone);

    RunLog::appendRunLogEntry(record, AgentRunLogKind::Command, u"touch m"_s);
    RunLog::settleRunLogEntry(record, u"tool-use-1"_s, u"Background terminal finished with touch m"_s);
    EXPECT_EQ(texts(record),
        (QStringList{ u"Reading a.txt"_s, u"touch m"_s, u"Background terminal finished with touch m"_s }));
    EXPECT_EQ(record.logEntries.constLast().id, waiting.id);
    EXPECT_GE(record.logEntries.constLast().timestamp, waiting.timestamp);

    // A step whose last line repeats an earlier milestone leaves only the earlier one.
    RunLog::settleRunLogEntry(record, u"tool-use-2"_s, u"Waiting for approval: touch n"_s);
    RunLog::settleRunLogEntry(record, u"tool-use-2"_s, u"Background terminal finished with touch m"_s);
    EXPECT_EQ(texts(record),
        (QStringList{ u"Reading a.txt"_s, u"touch m"_s, u"Background terminal finished with touch m"_s }));

    // A blank last line only removes the step's line.
    RunLog::settleRunLogEntry(record, u"tool-use-4"_s, u"Waiting for approval: touch o"_s);
    RunLog::settleRunLogEntry(record, u"tool-use-4"_s, QString());
    EXPECT_EQ(texts(record),
        (QStringList{ u"Reading a.txt"_s, u"touch m"_s, u"Background terminal finished with touch m"_s }));

    // A step first heard of by its last line gets its entry then; the truncation marker stays last.
    record.isLogTruncated = true;
    record.logEntries.append(entry(AgentRunLogKind::Info, RunLog::truncationMarker.toString()));
    RunLog::settleRunLogEntry(record, u"tool-use-3"_s, u"Permission denied: rm x"_s);
    EXPECT_EQ(record.logEntries.value(record.logEntries.size() - 2).id, u"tool-use-3"_s);
    EXPECT_TRUE(endsWithMarker(record));
}
