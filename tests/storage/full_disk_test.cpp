#include "platform/app_paths.h"
#include "platform/serial_file_writer.h"
#include "platform/store_file_status.h"
#include "storage/agent_run_store.h"
#include "storage/thread_metadata_file.h"
#include "storage/thread_summary_cache.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace ClaudeStorageService;

namespace {

const QString session = u"0C4B2A19-1F6E-4D8A-9B3C-2E5F7A9D1C08"_s;

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ThreadMetadataStore metadataTitled(const QString &title, int threads)
{
    ThreadMetadataStore store;
    for (int i = 0; i < threads; ++i)
        store.threads.insert(u"thread-%1"_s.arg(i), { .customTitle = u"%1 %2"_s.arg(title).arg(i) });
    return store;
}

AgentRunRecord runningRecord(int steps)
{
    AgentRunRecord record;
    record.id = record.runID = u"run-1"_s;
    record.sessionID = session;
    record.startedAt = QDateTime(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC);
    record.status = AgentRunStatus::Running;
    for (int i = 1; i <= steps; ++i)
        record.logEntries.append({ u"entry-%1"_s.arg(i), record.startedAt.addSecs(i), AgentRunLogKind::Info,
            u"step %1"_s.arg(i), std::nullopt });
    record.finalSummary = u"An answer that grows. "_s.repeated(steps);
    return record;
}

ThreadSummaryCache cacheOf(int entries)
{
    ThreadSummaryCache cache;
    for (int i = 0; i < entries; ++i)
        cache.insert(u"/home/dev/.claude/projects/p/%1.jsonl"_s.arg(i),
            { .modificationTimestamp = 1.0 + i, .fileSize = 100 + i, .summary = std::nullopt });
    return cache;
}

// The data folder on a small file system of its own (a tmpfs; mounting needs root), which the test
// fills up and empties again.
class FullDataFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = AppPaths::dataDirectory();
        ASSERT_TRUE(QDir().mkpath(m_folder));
        if (::mount(
                "tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0700")
            != 0)
            GTEST_SKIP() << "a tmpfs cannot be mounted here (" << std::strerror(errno) << "); this test runs as root";
        m_mounted = true;
    }

    void TearDown() override
    {
        if (!m_mounted)
            return;
        ::unlink(QFile::encodeName(filler()).constData());
        SerialFileWriter::flushAll();
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }

    QString filler() const { return m_folder + u"/filler"_s; }

    // Takes every byte left.
    void fill()
    {
        const int fd = ::open(QFile::encodeName(filler()).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray block(4096, 'x');
        for (qsizetype size = block.size(); size > 0; size /= 2) {
            while (::write(fd, block.constData(), size_t(size)) == size) { }
        }
        ::close(fd);
    }

    void makeRoom() { ASSERT_EQ(::unlink(QFile::encodeName(filler()).constData()), 0); }

    // Files the test did not write itself: temporaries a failed save left behind.
    QStringList strayFiles() const
    {
        QStringList stray;
        for (const QString &folder : { m_folder, m_folder + u"/agent-runs"_s }) {
            for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
                if (name != "filler"_L1 && !name.endsWith(".json"_L1))
                    stray.append(name);
            }
        }
        return stray;
    }

    QString m_folder;
    bool m_mounted = false;
};

} // namespace

// Saves on a full disk: every store keeps its last good content (never an empty or cut file), each
// file's failure is told once however often it is retried, reads of the run store see the latest
// records meanwhile, and once there is room again the latest snapshots are written.
TEST_F(FullDataFolder, NoStoreIsEverShorterThanItsLastGoodContentAndEachIsToldOnce)
{
    QSignalSpy failed(&StoreFileStatus::instance(), &StoreFileStatus::saveFailed);
    QSignalSpy recovered(&StoreFileStatus::instance(), &StoreFileStatus::saveRecovered);
    const QString metadataPath = ThreadMetadataFile::defaultPath();
    AgentRunStore runs;
    const QString runsPath = *runs.fileURL(session);
    const QString cachePath = threadSummaryCachePath();

    ASSERT_TRUE(ThreadMetadataFile::save(metadataTitled(u"First"_s, 3), metadataPath));
    runs.upsert(runningRecord(1), session).waitForFinished();
    saveThreadSummaryCache(cacheOf(3));
    const QByteArray goodMetadata = contentOf(metadataPath);
    const QByteArray goodRuns = contentOf(runsPath);
    const QByteArray goodCache = contentOf(cachePath);
    ASSERT_FALSE(goodMetadata.isEmpty() || goodRuns.isEmpty() || goodCache.isEmpty());

    fill();
    ThreadMetadataStore latest;
    for (int round = 2; round <= 5; ++round) {
        latest = metadataTitled(u"Round"_s, 3 + round);
        ThreadMetadataFile::saveInBackground(latest, metadataPath);
        SerialFileWriter::forFile(metadataPath).flush();
        runs.upsert(runningRecord(round), session).waitForFinished();
        saveThreadSummaryCache(cacheOf(3 + round));

        EXPECT_EQ(contentOf(metadataPath), goodMetadata) << "round " << round;
        EXPECT_EQ(contentOf(runsPath), goodRuns) << "round " << round;
        EXPECT_EQ(contentOf(cachePath), goodCache) << "round " << round;
    }
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(u", "_s).toStdString();
    EXPECT_EQ(runs.loadRuns(session).result().value(0).logEntries.size(), 5) << "reads see the unsaved records";

    QCoreApplication::processEvents();
    QStringList told;
    for (const QList<QVariant> &signal : std::as_const(failed))
        told.append(signal.at(0).toString());
    told.sort();
    QStringList expected{ metadataPath, runsPath, cachePath };
    expected.sort();
    EXPECT_EQ(told, expected);

    makeRoom();
    SerialFileWriter::flushAll();
    EXPECT_EQ(ThreadMetadataFile::load(metadataPath), latest);
    AgentRunStore afterwards;
    const QList<AgentRunRecord> saved = afterwards.loadRuns(session).result();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().logEntries.size(), 5);
    EXPECT_EQ(saved.first().status, AgentRunStatus::Running);
    saveThreadSummaryCache(cacheOf(8));
    EXPECT_EQ(readThreadSummaryCache().size(), 8);

    // A writer tells of its recovery just after the file is in place, so a read can see the file
    // before the news has reached this thread.
    EXPECT_TRUE(waitUntil([&] { return recovered.count() >= 3; }, 30s));
    EXPECT_EQ(recovered.count(), 3);
    EXPECT_EQ(failed.count(), 3) << "no file was told of twice";
}
