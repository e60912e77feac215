#include "platform/serial_file_writer.h"
#include "test_environment.h"

#include <QFile>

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
