#include "usage/claude_data_loader.h"
#include "usage_test_support.h"

#include <QDir>

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using TestEnvironment::writeFile;

namespace {

QByteArray line(const QByteArray &messageId, qint64 output)
{
    return assistantLine("2025-03-01T10:00:00Z", messageId, "r-" + messageId, 10, output) + '\n';
}

void append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The logs of a case: a.jsonl, which the case changes, b.jsonl beside it, and the saved records.
struct Logs {
    QString a;
    QString b;
    QString store;
};

struct SavedRecordsCase {
    const char *name;
    QByteArray before; // a.jsonl when the records are saved
    std::function<void(const Logs &)> change;
    qint64 reads; // the logs a new loader opens after the change
};

void PrintTo(const SavedRecordsCase &value, std::ostream *out)
{
    *out << value.name;
}

class SavedUsageRecords : public UsageLogsTest, public testing::WithParamInterface<SavedRecordsCase>
{
};

const QDateTime savedAt = utc("2025-03-01T11:00:00Z");

} // namespace

// A new loader takes the records of the logs that stayed as they were from the saved ones, reads
// a log that grew from where its records end and any other changed log whole, and loads exactly
// what a loader without saved records loads. The loader after it finds the records of the changed
// logs saved too.
TEST_P(SavedUsageRecords, ANewLoaderReadsOnlyWhatChangedAndLoadsTheSame)
{
    const QString root = useLogRoot();
    const Logs logs{ root + u"/-work-app/a.jsonl"_s, root + u"/-work-app/b.jsonl"_s,
        TestEnvironment::scratchHome() + u"/data/usage-records.bin"_s };
    writeFile(logs.a, GetParam().before);
    writeFile(logs.b, line("b1", 5));
    setModified(logs.a, savedAt);
    {
        ClaudeDataLoader first;
        first.useSavedRecords(logs.store);
        first.loadEntries(std::nullopt);
        ASSERT_EQ(first.filesRead(), 2);
    }

    GetParam().change(logs);
    const QList<ClaudeUsageEntry> expected = ClaudeDataLoader().loadEntries(std::nullopt).toList();

    ClaudeDataLoader next;
    next.useSavedRecords(logs.store);
    EXPECT_EQ(next.loadEntries(std::nullopt).toList(), expected);
    EXPECT_EQ(next.filesRead(), GetParam().reads);

    ClaudeDataLoader after;
    after.useSavedRecords(logs.store);
    EXPECT_EQ(after.loadEntries(std::nullopt).toList(), expected);
    EXPECT_EQ(after.filesRead(), 0);
}

INSTANTIATE_TEST_SUITE_P(UsageLogs, SavedUsageRecords,
    testing::Values(SavedRecordsCase{ "Unchanged", line("a1", 1) + line("a2", 2), [](const Logs &) {}, 0 },
        SavedRecordsCase{ "Appended", line("a1", 1) + line("a2", 2),
            [](const Logs &logs) { append(logs.a, line("a3", 3) + line("a4", 4)); }, 1 },
        // The last line was cut while it was written: no record, and not taken as ended.
        SavedRecordsCase{ "CutLineCompleted", line("a1", 1) + line("a2", 2).left(40),
            [](const Logs &logs) { append(logs.a, line("a2", 2).mid(40)); }, 1 },
        SavedRecordsCase{ "ChangedInPlaceSameSize", line("a1", 1) + line("a2", 2),
            [](const Logs &logs) {
                writeFile(logs.a, line("a1", 7) + line("a2", 8));
                setModified(logs.a, savedAt.addSecs(60));
            },
            1 },
        // Written anew, longer: what lay before the saved end is not what was read.
        SavedRecordsCase{ "RewrittenLonger", line("a1", 1) + line("a2", 2),
            [](const Logs &logs) { writeFile(logs.a, line("x1", 3) + line("x2", 4) + line("x3", 5)); }, 1 },
        SavedRecordsCase{
            "Truncated", line("a1", 1) + line("a2", 2), [](const Logs &logs) { writeFile(logs.a, line("a1", 1)); }, 1 },
        // Another file moved in under the name, of the same size and time: only its identity
        // tells it from the saved one.
        SavedRecordsCase{ "ReplacedBySameSizeAndTime", line("a1", 1) + line("a2", 2),
            [](const Logs &logs) {
                const QString other = writeFile(logs.a + u".new"_s, line("a1", 6) + line("a2", 9));
                setModified(other, savedAt);
                ASSERT_TRUE(QFile::remove(logs.a));
                ASSERT_TRUE(QFile::rename(other, logs.a));
            },
            1 },
        SavedRecordsCase{ "OtherRemoved", line("a1", 1), [](const Logs &logs) { QFile::remove(logs.b); }, 0 },
        SavedRecordsCase{
            "OnlyTouched", line("a1", 1), [](const Logs &logs) { setModified(logs.a, savedAt.addSecs(60)); }, 1 },
        SavedRecordsCase{ "SavedFileDamaged", line("a1", 1),
            [](const Logs &logs) {
                QFile store(logs.store);
                ASSERT_TRUE(store.open(QIODevice::ReadWrite));
                store.seek(store.size() / 2);
                store.write("damage");
            },
            2 }),
    [](const auto &info) { return std::string(info.param.name); });
