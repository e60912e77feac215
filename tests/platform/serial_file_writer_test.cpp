#include "platform/serial_file_writer.h"
#include "test_environment.h"
#include "wait_until.h"

#include <QFile>

#include <atomic>
#include <future>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A burst of saves while one write is under way costs one more write, of the last snapshot.
TEST(SerialFileWriter, TheLatestSnapshotWinsAndWritesNeverOverlap)
{
    const QString path = TestEnvironment::scratchHome() + u"/state.json"_s;
    SerialFileWriter writer(path);
    std::promise<void> firstStarted;
    std::promise<void> releaseFirst;
    std::shared_future<void> released = releaseFirst.get_future().share();
    writer.submit([&, released] {
        firstStarted.set_value();
        released.wait();
        writeText(path, "first");
    });
    firstStarted.get_future().wait();
    for (const char *snapshot : { "second", "third", "fourth" })
        writer.submit([path, snapshot] { writeText(path, snapshot); });
    releaseFirst.set_value();
    writer.flush();

    EXPECT_EQ(readText(path), "fourth");
    EXPECT_EQ(writer.completedWrites(), 2);
    EXPECT_EQ(writer.replacedWrites(), 2);
}

TEST(SerialFileWriter, OneWriterPerFileAndPendingWritesHappenBeforeItGoes)
{
    const QString path = TestEnvironment::scratchHome() + u"/shared.json"_s;
    EXPECT_EQ(&SerialFileWriter::forFile(path), &SerialFileWriter::forFile(path));
    SerialFileWriter::forFile(path).submit([path] { writeText(path, "saved"); });
    SerialFileWriter::flushAll();
    EXPECT_EQ(readText(path), "saved");

    const QString other = TestEnvironment::scratchHome() + u"/other.json"_s;
    {
        SerialFileWriter writer(other);
        writer.submit([other] { writeText(other, "written on the way out"); });
    }
    EXPECT_EQ(readText(other), "written on the way out");
}

// A write that failed is kept and tried again, until a newer snapshot takes its place.
TEST(SerialFileWriter, AFailedWriteIsRetriedUntilANewerSnapshotReplacesIt)
{
    const QString path = TestEnvironment::scratchHome() + u"/retried.json"_s;
    SerialFileWriter writer(path, std::chrono::milliseconds(1));
    std::atomic<int> failuresLeft = 3;
    writer.submit([&] {
        if (failuresLeft > 0) {
            --failuresLeft;
            return false;
        }
        writeText(path, "first, at last");
        return true;
    });
    ASSERT_TRUE(waitUntil([&] { return readText(path) == "first, at last"; }));
    EXPECT_EQ(writer.completedWrites(), 4);
    EXPECT_FALSE(writer.lastWriteFailed());

    // Failing for good: flush tries it once more and returns; a newer snapshot replaces it.
    SerialFileWriter stuck(path, std::chrono::hours(1));
    stuck.submit([] { return false; });
    stuck.flush();
    EXPECT_TRUE(stuck.lastWriteFailed());
    const int attempts = stuck.completedWrites();
    stuck.flush();
    EXPECT_EQ(stuck.completedWrites(), attempts + 1) << "flush tries the failed write again";
    stuck.submit([path] { writeText(path, "newer"); });
    stuck.flush();
    EXPECT_FALSE(stuck.lastWriteFailed());
    EXPECT_EQ(readText(path), "newer");
    EXPECT_EQ(stuck.replacedWrites(), 1);
}
