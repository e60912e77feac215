#include "platform/process_identity.h"
#include "platform/serial_file_writer.h"
#include "qt_test_printers.h"
#include "storage/agent_run_store.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString session = u"5b1c3a6e-0d2f-4c1a-9e8b-7f6a5d4c3b2a"_s;

QDateTime at(int second, int msec = 0)
{
    return QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC).addSecs(second).addMSecs(msec);
}

// A run that started at `start` seconds with `entries` log entries, one second apart after it.
AgentRunRecord run(const QString &runID, AgentRunStatus status, int start, int entries = 0, const QString &summary = {},
    std::optional<QString> assistantMessageID = std::nullopt)
{
    AgentRunRecord record;
    record.id = runID + u"-record"_s;
    record.runID = runID;
    record.messageID = runID + u"-message"_s;
    record.sessionID = session;
    record.assistantMessageID = std::move(assistantMessageID);
    record.startedAt = at(start);
    record.status = status;
    for (int i = 1; i <= entries; ++i)
        record.logEntries.append({ u"%1-%2"_s.arg(runID).arg(i), at(start + i), AgentRunLogKind::Info, u"step"_s, {} });
    record.finalSummary = summary;
    return record;
}

// run id, status, log entries and summary of each record, in order.
QStringList outline(const QList<AgentRunRecord> &records)
{
    QStringList lines;
    for (const AgentRunRecord &record : records) {
        lines.append(u"%1 %2 %3 %4"_s.arg(record.runID, rawValue(record.status))
                         .arg(record.logEntries.size())
                         .arg(record.finalSummary));
    }
    return lines;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t modeOf(const QString &path)
{
    struct stat status {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

QStringList asideFiles(const QString &folder)
{
    return QDir(folder).entryList({ u"*.corrupt-*"_s }, QDir::Files, QDir::Name);
}

class AgentRunStoreTest : public testing::Test
{
protected:
    QList<AgentRunRecord> load(const QString &key = session) { return m_store.loadRuns(key).result(); }
    void upsert(const AgentRunRecord &record, const QString &key = session)
    {
        m_store.upsert(record, key).waitForFinished();
    }
    QString file() const { return *m_store.fileURL(session); }
    // The key's file as another program (or process) writes it, behind the store's back.
    void writeFile(const QString &key, const QList<AgentRunRecord> &records, const QHash<QString, QString> &owners = {})
    {
        TestEnvironment::writeFile(
            *m_store.fileURL(key), QJsonDocument(AgentRunStore::payload(records, owners)).toJson());
    }

    QString m_folder = TestEnvironment::scratchHome() + u"/runs"_s;
    AgentRunStore m_store{ m_folder };
};

struct MergeCase {
    const char *name;
    QList<AgentRunRecord> stored;
    AgentRunRecord incoming;
    QStringList expected;
};

void PrintTo(const MergeCase &c, std::ostream *out)
{
    *out << c.name;
}

class AgentRunStoreMerge : public AgentRunStoreTest, public testing::WithParamInterface<MergeCase>
{
};

} // namespace

TEST_P(AgentRunStoreMerge, KeepsTheNewestStateOfEachRun)
{
    for (const AgentRunRecord &record : GetParam().stored)
        upsert(record);
    upsert(GetParam().incoming);
    EXPECT_EQ(outline(load()), GetParam().expected);
}

using S = AgentRunStatus;

INSTANTIATE_TEST_SUITE_P(Claude, AgentRunStoreMerge,
    testing::Values(MergeCase{ "RunningAfterCompletedIsDropped", { run(u"a"_s, S::Completed, 0, 1, u"done"_s) },
                        run(u"a"_s, S::Running, 0, 9), { u"a completed 1 done"_s } },
        MergeCase{ "RunningAfterFailedIsDropped", { run(u"a"_s, S::Failed, 0) }, run(u"a"_s, S::Running, 0, 3),
            { u"a failed 0 "_s } },
        MergeCase{ "RunningAfterCancelledIsDropped", { run(u"a"_s, S::Cancelled, 0) }, run(u"a"_s, S::Running, 0, 3),
            { u"a cancelled 0 "_s } },
        MergeCase{ "RunningWithAnOlderLastEntryIsDropped", { run(u"a"_s, S::Running, 0, 3) },
            run(u"a"_s, S::Running, 0, 2), { u"a running 3 "_s } },
        MergeCase{ "RunningWithFewerEntriesAtTheSameTimeIsDropped", { [] {
                      auto stored = run(u"a"_s, S::Running, 0, 2);
                      stored.logEntries.prepend(stored.logEntries.first());
                      return stored;
                  }() },
            run(u"a"_s, S::Running, 0, 2), { u"a running 3 "_s } },
        MergeCase{ "RunningWithAShorterSummaryIsDropped", { run(u"a"_s, S::Running, 0, 2, u"longer"_s) },
            run(u"a"_s, S::Running, 0, 2, u"short"_s), { u"a running 2 longer"_s } },
        MergeCase{ "NewerRunningSnapshotReplaces", { run(u"a"_s, S::Running, 0, 2) }, run(u"a"_s, S::Running, 0, 3),
            { u"a running 3 "_s } },
        MergeCase{ "CompletedReplacesRunningWithFewerEntries", { run(u"a"_s, S::Running, 0, 5) },
            run(u"a"_s, S::Completed, 0, 1, u"done"_s), { u"a completed 1 done"_s } },
        MergeCase{ "SameRunOtherAssistantMessageReplaces", { run(u"a"_s, S::Completed, 0, 1, u"x"_s, u"msg_1"_s) },
            run(u"a"_s, S::Completed, 0, 1, u"y"_s, u"msg_2"_s), { u"a completed 1 y"_s } },
        MergeCase{ "SameAssistantMessageOtherRunReplaces", { run(u"a"_s, S::Completed, 0, 1, u"x"_s, u"msg_1"_s) },
            run(u"b"_s, S::Completed, 0, 1, u"y"_s, u"msg_1"_s), { u"b completed 1 y"_s } },
        MergeCase{ "EmptyAssistantMessageMatchesOnlyTheRun", { run(u"a"_s, S::Completed, 0, 1, u"x"_s, u""_s) },
            run(u"b"_s, S::Completed, 5, 1, u"y"_s, u""_s), { u"a completed 1 x"_s, u"b completed 1 y"_s } },
        MergeCase{ "RunningSnapshotOfAFinishedRunMatchedTwiceIsDropped",
            { run(u"a"_s, S::Running, 0, 1, {}, u"msg_1"_s), run(u"b"_s, S::Completed, 5, 1, u"done"_s) },
            run(u"b"_s, S::Running, 5, 4, {}, u"msg_1"_s), { u"a running 1 "_s, u"b completed 1 done"_s } },
        MergeCase{ "EqualStartsKeepTheirOrder",
            { run(u"c"_s, S::Completed, 7), run(u"a"_s, S::Completed, 3), run(u"b"_s, S::Completed, 7) },
            run(u"a"_s, S::Completed, 7), { u"a completed 0 "_s, u"c completed 0 "_s, u"b completed 0 "_s } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AgentRunStoreTest, SummariesAreCleanedWhenReadAndRewrittenAtTheNextSave)
{
    const QString repeated = u"The run is finished.\n\nThe run is finished."_s;
    TestEnvironment::writeFile(file(),
        QJsonDocument(
            AgentRunStore::payload({ run(u"a"_s, S::Completed, 0, 0, u":::writing{tone=\"calm\"}\nAll done.\n:::"_s),
                run(u"b"_s, S::Completed, 1, 0, repeated) }))
            .toJson());
    EXPECT_EQ(outline(load()), QStringList({ u"a completed 0 All done."_s, u"b completed 0 The run is finished."_s }));
    EXPECT_TRUE(contentOf(file()).contains(":::writing")) << "a load writes nothing";

    upsert(run(u"c"_s, S::Completed, 2));
    EXPECT_FALSE(contentOf(file()).contains(":::writing"));
    EXPECT_EQ(outline(load()).size(), 3);
}

TEST_F(AgentRunStoreTest, KeysThatAreNoSessionIdNameNoFile)
{
    const QString outside = TestEnvironment::scratchHome() + u"/outside"_s;
    for (const QString &key : { u""_s, u"   "_s, u"../outside"_s, u"a/b"_s, u"."_s, u".."_s, u"id with blank"_s,
             u"id.json"_s, QString(129, u'a') }) {
        EXPECT_FALSE(m_store.fileURL(key)) << key.toStdString();
        upsert(run(u"a"_s, S::Completed, 0), key);
        EXPECT_TRUE(load(key).isEmpty());
        m_store.deleteRuns(key).waitForFinished();
    }
    EXPECT_FALSE(QFile::exists(outside + u".json"_s));
    EXPECT_FALSE(QDir(m_folder).exists()) << "nothing was written";
    EXPECT_EQ(m_store.fileURL(u"ABC_def-123"_s), m_folder + u"/ABC_def-123.json"_s);
}

TEST_F(AgentRunStoreTest, FileThatCannotBeReadIsMovedAsideNotOverwritten)
{
    const QByteArray broken = "{\"runs\": [ {\"runID\": \"old\"";
    TestEnvironment::writeFile(file(), broken);
    EXPECT_TRUE(load().isEmpty());
    upsert(run(u"new"_s, S::Completed, 0));

    EXPECT_EQ(outline(load()), QStringList{ u"new completed 0 "_s });
    const QStringList aside = asideFiles(m_folder);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(contentOf(m_folder + u'/' + aside[0]), broken);

    TestEnvironment::writeFile(file(), "{\"version\": 2}");
    upsert(run(u"newer"_s, S::Completed, 1));
    EXPECT_EQ(outline(load()), QStringList{ u"newer completed 0 "_s });
    EXPECT_EQ(asideFiles(m_folder).size(), 2) << "a file without a list of runs is kept as well";
}

TEST_F(AgentRunStoreTest, RecordsThatCannotBeDecodedSurviveInACopy)
{
    QJsonArray runs = AgentRunStore::payload({ run(u"good"_s, S::Completed, 0) }).value("runs"_L1).toArray();
    runs.append(QJsonObject{ { u"runID"_s, u"bad"_s }, { u"logEntries"_s, u"not a list"_s } });
    const QByteArray content = QJsonDocument(QJsonObject{ { u"runs"_s, runs } }).toJson();
    TestEnvironment::writeFile(file(), content);

    EXPECT_EQ(outline(load()), QStringList{ u"good completed 0 "_s });
    EXPECT_TRUE(asideFiles(m_folder).isEmpty()) << "reading alone changes nothing";
    upsert(run(u"next"_s, S::Completed, 1));
    EXPECT_EQ(outline(load()), QStringList({ u"good completed 0 "_s, u"next completed 0 "_s }));
    const QStringList aside = asideFiles(m_folder);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(contentOf(m_folder + u'/' + aside[0]), content);
}

TEST_F(AgentRunStoreTest, FolderAndFilesAreTheUsersAlone)
{
    upsert(run(u"a"_s, S::Completed, 0));
    EXPECT_EQ(modeOf(m_folder), 0700);
    EXPECT_EQ(modeOf(file()), 0600);

    // Left by an earlier version with the usual rights.
    const QString older = TestEnvironment::scratchHome() + u"/older-runs"_s;
    const QString olderFile = TestEnvironment::writeFile(older + u'/' + session + u".json"_s,
        QJsonDocument(AgentRunStore::payload({ run(u"a"_s, S::Completed, 0) })).toJson());
    ::chmod(QFile::encodeName(older).constData(), 0755);
    ::chmod(QFile::encodeName(olderFile).constData(), 0644);
    AgentRunStore store(older);
    EXPECT_EQ(modeOf(older), 0700) << "narrowed when the store is made";
    store.upsert(run(u"b"_s, S::Completed, 1), session).waitForFinished();
    EXPECT_EQ(modeOf(olderFile), 0600);
    EXPECT_EQ(outline(store.loadRuns(session).result()).size(), 2);
}

TEST_F(AgentRunStoreTest, DeleteRemovesTheSessionsFile)
{
    upsert(run(u"a"_s, S::Completed, 0));
    ASSERT_TRUE(QFile::exists(file()));
    m_store.deleteRuns(session).waitForFinished();
    EXPECT_FALSE(QFile::exists(file()));
    EXPECT_TRUE(load().isEmpty());
}

TEST_F(AgentRunStoreTest, OperationsRunInTheOrderTheyWereCalled)
{
    // Nobody waits in between, and waiting for the load must not run it before the saves.
    QList<QFuture<void>> saves;
    for (int i = 0; i < 20; ++i)
        saves.append(m_store.upsert(run(u"r"_s + QString::number(i).rightJustified(2, u'0'), S::Running, i), session));
    saves.append(m_store.upsert(run(u"r05"_s, S::Completed, 5, 0, u"done"_s), session));
    const QList<AgentRunRecord> records = m_store.loadRuns(session).result();
    ASSERT_EQ(records.size(), 20);
    EXPECT_EQ(records[5].status, S::Completed);
}

TEST_F(AgentRunStoreTest, StoresOfTwoWindowsLoseNoneOfEachOthersRecords)
{
    AgentRunStore other(m_folder);
    QList<QFuture<void>> saves;
    for (int i = 0; i < 25; ++i) {
        saves.append(m_store.upsert(run(u"first-%1"_s.arg(i), S::Completed, i), session));
        saves.append(other.upsert(run(u"second-%1"_s.arg(i), S::Completed, i), session));
    }
    for (QFuture<void> &save : saves)
        save.waitForFinished();
    EXPECT_EQ(load().size(), 50);
}

TEST_F(AgentRunStoreTest, NewProcessReadsTheRecordsInOrderOfTheirStartInWholeSeconds)
{
    // Saved out of order, with fractions of a second.
    AgentRunRecord late = run(u"late"_s, S::Completed, 30, 1, u"third"_s);
    late.startedAt = at(30, 750);
    AgentRunRecord early = run(u"early"_s, S::Failed, 10, 0, u"first"_s);
    early.startedAt = at(10, 250);
    AgentRunRecord tied = run(u"tied"_s, S::Cancelled, 10, 0, u"second"_s);
    tied.startedAt = at(10, 900);
    upsert(late);
    upsert(early);
    upsert(tied);

    const QByteArray content = contentOf(file());
    EXPECT_TRUE(content.contains("\"startedAt\": \"2026-03-01T10:00:10Z\"")) << content.constData();
    EXPECT_TRUE(content.contains("\"timestamp\": \"2026-03-01T10:00:31Z\""));
    EXPECT_FALSE(content.contains(".250Z") || content.contains(".750Z") || content.contains(".900Z"));
    EXPECT_TRUE(content.startsWith("{\n    \"runs\": [\n        {\n            \"activityHistory\""))
        << "pretty printed, keys sorted";

    QProcess reader;
    reader.start(QStringLiteral(AGENT_RUN_STORE_READER), { m_folder, session });
    ASSERT_TRUE(reader.waitForFinished(30'000)) << reader.errorString().toStdString();
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().constData();
    const QJsonArray read = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    const QJsonArray expected{
        QJsonObject{ { u"runID"_s, u"early"_s }, { u"startedAt"_s, u"2026-03-01T10:00:10.000Z"_s },
            { u"status"_s, u"failed"_s }, { u"finalSummary"_s, u"first"_s } },
        QJsonObject{ { u"runID"_s, u"tied"_s }, { u"startedAt"_s, u"2026-03-01T10:00:10.000Z"_s },
            { u"status"_s, u"cancelled"_s }, { u"finalSummary"_s, u"second"_s } },
        QJsonObject{ { u"runID"_s, u"late"_s }, { u"startedAt"_s, u"2026-03-01T10:00:30.000Z"_s },
            { u"status"_s, u"completed"_s }, { u"finalSummary"_s, u"third"_s } },
    };
    EXPECT_EQ(read, expected) << QJsonDocument(read).toJson().constData();
}

// A finished record kept on show in its stored form is the record a read of its file gives back,
// to the millisecond, so a thread read again finds nothing changed.
TEST_F(AgentRunStoreTest, TheStoredFormOfARecordIsWhatItsFileGivesBack)
{
    AgentRunRecord record = run(u"a"_s, S::Completed, 4, 2, u"done"_s);
    record.startedAt = at(4, 321);
    record.finishedAt = at(9, 999);
    record.durationSeconds = 5.678;
    record.logEntries[1].timestamp = at(6, 500).toLocalTime();
    upsert(record);

    const AgentRunRecord stored = AgentRunStore::storedForm(record);
    const QList<AgentRunRecord> read = load();
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0], stored);
    EXPECT_EQ(stored.finishedAt, at(9)) << "fractions of a second are dropped, not rounded";
    EXPECT_EQ(stored.durationSeconds, 5.678);
    EXPECT_EQ(AgentRunStore::storedForm(stored), stored);
}

// A run left running by a process that has ended (a crash, a kill), or by a version that named no
// process, can never be finished by its writer: a read closes it as interrupted, keeps the answer
// it had so far, and writes the file again. Runs of a process that still runs stay running.
TEST_F(AgentRunStoreTest, RunsLeftRunningByAProcessThatIsGoneAreClosedAsInterrupted)
{
    QProcess ended;
    ended.start(u"/bin/sleep"_s, { u"30"_s });
    ASSERT_TRUE(ended.waitForStarted());
    const std::optional<QString> endedIdentity = ProcessIdentity::of(ended.processId());
    ASSERT_TRUE(endedIdentity);
    ended.kill();
    ended.waitForFinished();
    ASSERT_FALSE(ProcessIdentity::isRunning(*endedIdentity));

    upsert(run(u"ours"_s, S::Running, 0, 2, u"still going"_s));
    AgentRunRecord partial = run(u"crashed"_s, S::Running, 10, 3, u"Half an answer"_s);
    AgentRunRecord unnamed = run(u"unnamed"_s, S::Running, 20, 1);
    // Saved as its window closed, fifteen seconds into an answer that logged one step.
    AgentRunRecord quit = run(u"quit"_s, S::Running, 40, 1, u"A streamed answer"_s);
    quit.finishedAt = at(55);
    QJsonObject payload = AgentRunStore::payload({ run(u"ours"_s, S::Running, 0, 2, u"still going"_s), partial, unnamed,
                                                     run(u"done"_s, S::Completed, 30, 1, u"ok"_s), quit },
        { { u"ours"_s, ProcessIdentity::current() }, { u"crashed"_s, *endedIdentity }, { u"quit"_s, *endedIdentity } });
    TestEnvironment::writeFile(file(), QJsonDocument(payload).toJson());

    const QList<AgentRunRecord> loaded = load();
    EXPECT_EQ(outline(loaded),
        (QStringList{ u"ours running 2 still going"_s, u"crashed failed 4 Half an answer"_s,
            u"unnamed failed 2 "_s + AgentRunStore::interruptedRunMessage(), u"done completed 1 ok"_s,
            u"quit failed 2 A streamed answer"_s }));
    const AgentRunRecord &closed = loaded[1];
    EXPECT_EQ(closed.finishedAt, at(13)) << "ended at its last sign of life";
    EXPECT_EQ(closed.durationSeconds, 3.0);
    EXPECT_EQ(loaded[4].finishedAt, at(55)) << "the end its window saved it with";
    EXPECT_EQ(loaded[4].durationSeconds, 15.0);
    EXPECT_EQ(closed.logEntries.last().kind, AgentRunLogKind::Stderr);
    EXPECT_EQ(closed.logEntries.last().text, AgentRunStore::interruptedRunMessage());

    // The file says so too, and names only the writer of the run that still runs.
    const QJsonObject stored = QJsonDocument::fromJson(contentOf(file())).object();
    EXPECT_EQ(
        stored.value("runningProcesses"_L1).toObject(), (QJsonObject{ { u"ours"_s, ProcessIdentity::current() } }));
    EXPECT_EQ(stored.value("runs"_L1).toArray().at(1).toObject().value("status"_L1), u"failed"_s);

    // Once finished, a run needs no writer's name.
    upsert(run(u"ours"_s, S::Completed, 0, 3, u"finished"_s));
    EXPECT_FALSE(QJsonDocument::fromJson(contentOf(file())).object().contains("runningProcesses"_L1));
}

// At start, with the data folder's lock held, a record left running by any other process is closed,
// though that process still runs (it no longer holds the lock, so it writes the record no more); the
// start's own records stay. Files that were never opened are closed too, and the keys whose latest
// run ended so are known to the lists; a file with nothing running or interrupted is left alone.
TEST_F(AgentRunStoreTest, AtStartRunsLeftRunningByAnotherInstanceAreClosedInEveryFile)
{
    using S = AgentRunStatus;
    const std::optional<QString> parent = ProcessIdentity::of(::getppid());
    ASSERT_TRUE(parent && ProcessIdentity::isRunning(*parent));
    const QString other = u"6c2d4b7f-1e3a-4d2b-8f9c-8a7b6e5d4c3b"_s;
    const QString calm = u"7d3e5c8a-2f4b-4e3c-9a0d-9b8c7f6e5d4c"_s;
    writeFile(session, { run(u"done"_s, S::Completed, 0, 1, u"ok"_s), run(u"cut"_s, S::Running, 10, 2, u"Half"_s) },
        { { u"cut"_s, *parent } });
    writeFile(other, { run(u"mine"_s, S::Running, 0, 1) }, { { u"mine"_s, ProcessIdentity::current() } });
    writeFile(calm, { run(u"finished"_s, S::Completed, 0, 1, u"fine"_s) });
    const QByteArray calmBefore = contentOf(*m_store.fileURL(calm));

    AgentRunStore::closeRunsLeftRunning(m_folder);

    const QJsonObject closed = QJsonDocument::fromJson(contentOf(file())).object();
    const QJsonObject last = closed.value("runs"_L1).toArray().last().toObject();
    EXPECT_EQ(last.value("status"_L1), u"failed"_s);
    EXPECT_TRUE(QJsonDocument(last).toJson().contains(AgentRunStore::interruptedRunMessage().toUtf8()));
    EXPECT_FALSE(closed.contains("runningProcesses"_L1));
    EXPECT_TRUE(AgentRunStore::latestRunInterrupted(session));
    EXPECT_EQ(outline(load(other)), QStringList{ u"mine running 1 "_s }) << "this start's own run";
    EXPECT_FALSE(AgentRunStore::latestRunInterrupted(other));
    EXPECT_EQ(contentOf(*m_store.fileURL(calm)), calmBefore);
    EXPECT_FALSE(AgentRunStore::latestRunInterrupted(calm));

    // A later run of the thread that ends well: the thread no longer ends interrupted.
    upsert(run(u"again"_s, S::Completed, 60, 1, u"done now"_s));
    EXPECT_FALSE(AgentRunStore::latestRunInterrupted(session));
}

// A start reads only the run files saved since the start before, which noted what it found of
// each: a file it closed, one with nothing to close and this start's own are not read again, and
// the thread whose run was cut short still ends interrupted. A file saved since (by the store or by
// any program) is read, and without the note every file is.
TEST_F(AgentRunStoreTest, AStartReadsOnlyTheRunFilesSavedSinceTheStartBefore)
{
    using S = AgentRunStatus;
    const std::optional<QString> parent = ProcessIdentity::of(::getppid());
    ASSERT_TRUE(parent);
    const QString calm = u"7d3e5c8a-2f4b-4e3c-9a0d-9b8c7f6e5d4c"_s;
    const QString fresh = u"8e4f6d9b-3a5c-4f4d-8b1e-0c9d8a7f6e5d"_s;
    writeFile(session, { run(u"cut"_s, S::Running, 10, 2, u"Half"_s) }, { { u"cut"_s, *parent } });
    writeFile(calm, { run(u"finished"_s, S::Completed, 0, 1, u"fine"_s) });
    QStringList read;
    const auto start = [&] {
        read.clear();
        const QSet<QString> interrupted
            = AgentRunStore::closeRunsLeftRunning(m_folder, [&](const QString &path) -> std::optional<QByteArray> {
                  read.append(QFileInfo(path).completeBaseName());
                  return contentOf(path);
              });
        SerialFileWriter::flushAll(); // the note, written off the start's way
        QStringList keys(interrupted.cbegin(), interrupted.cend());
        keys.sort();
        read.sort();
        return keys;
    };

    EXPECT_EQ(start(), QStringList{ session });
    EXPECT_EQ(read, (QStringList{ session, calm }));
    EXPECT_EQ(start(), QStringList{ session }) << "known from the note";
    EXPECT_TRUE(read.isEmpty()) << read.join(u' ').toStdString();

    upsert(run(u"more"_s, S::Completed, 5, 1, u"more"_s), calm);
    writeFile(fresh, { run(u"other"_s, S::Running, 0, 1) }, { { u"other"_s, *parent } });
    EXPECT_EQ(start(), (QStringList{ session, fresh }));
    EXPECT_EQ(read, (QStringList{ calm, fresh }));
    EXPECT_EQ(outline(load(fresh)), QStringList{ u"other failed 2 "_s + AgentRunStore::interruptedRunMessage() });

    ASSERT_TRUE(QFile::remove(m_folder + u"/.settled-runs.json"_s));
    EXPECT_EQ(start(), (QStringList{ session, fresh }));
    EXPECT_EQ(read, (QStringList{ session, calm, fresh }));
}

TEST(AgentRunStoreFolder, IsAgentRunsInTheDataFolder)
{
    AgentRunStore store;
    EXPECT_EQ(store.directory(), qEnvironmentVariable("XDG_DATA_HOME") + u"/Corvane/agent-runs"_s);
    EXPECT_EQ(store.fileURL(session), store.directory() + u'/' + session + u".json"_s);
}
