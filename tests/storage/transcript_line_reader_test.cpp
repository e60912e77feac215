#include "storage/detail/transcript_line_reader.h"
#include "storage_test_support.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QStringList readLines(const QString &path, qsizetype chunkSize)
{
    TranscriptLineReader reader(path, chunkSize);
    QStringList lines;
    while (const auto line = reader.nextLine())
        lines.append(QString::fromUtf8(*line));
    return lines;
}

// The same lines taken a read-ahead batch at a time, each batch's views read only once the whole
// batch is taken (they must stay valid together).
QStringList readLinesInBatches(const QString &path, qsizetype chunkSize)
{
    TranscriptLineReader reader(path, chunkSize);
    QStringList lines;
    for (;;) {
        reader.readAhead(3 * chunkSize);
        std::vector<QByteArrayView> batch;
        auto line = reader.nextBufferedLine();
        if (!line)
            line = reader.nextLine(); // a line longer than the bytes read ahead
        for (; line; line = reader.nextBufferedLine())
            batch.push_back(*line);
        if (batch.empty())
            return lines;
        for (const QByteArrayView view : batch)
            lines.append(QString::fromUtf8(view));
    }
}

struct LineCase {
    const char *name;
    QByteArray content;
    QStringList lines;
};

class LineSplitting : public testing::TestWithParam<LineCase>
{
};

} // namespace

TEST_P(LineSplitting, GivesTheSameLinesForEveryChunkSize)
{
    const QString path = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/t.jsonl"_s, GetParam().content);
    for (const qsizetype chunk : { 1, 2, 3, 7, 64, 131072 }) {
        EXPECT_EQ(readLines(path, chunk), GetParam().lines) << "chunk size " << chunk;
        EXPECT_EQ(readLinesInBatches(path, chunk), GetParam().lines) << "batches, chunk size " << chunk;
    }
}

INSTANTIATE_TEST_SUITE_P(TranscriptLineReader, LineSplitting,
    testing::Values(LineCase{ "Plain", "{\"a\":1}\n{\"b\":2}\n", { u"{\"a\":1}"_s, u"{\"b\":2}"_s } },
        LineCase{ "LastLineWithoutFeed", "one\ntwo", { u"one"_s, u"two"_s } },
        LineCase{ "CarriageReturnsDropOnce", "one\r\ntwo\r\r\nthree\r", { u"one"_s, u"two\r"_s, u"three"_s } },
        LineCase{ "EmptyLinesSkipped", "\n\none\n\r\n\ntwo\n\n", { u"one"_s, u"two"_s } }, LineCase{ "Empty", "", {} },
        LineCase{ "LineLongerThanManyChunks", QByteArray(1000, 'x') + "\nend", { QString(1000, u'x'), u"end"_s } },
        LineCase{ "Utf8SplitAcrossChunks", "gr\xc3\xbc\xc3\x9f\ndone", { u"grüß"_s, u"done"_s } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TranscriptLineReader, BufferedLinesAreOnlyThoseInHand)
{
    const QString path = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/b.jsonl"_s, "one\ntwo\nthree");
    TranscriptLineReader reader(path, 5);
    EXPECT_EQ(reader.nextBufferedLine(), std::nullopt); // nothing read yet
    reader.readAhead(1); // one chunk: "one\nt"
    EXPECT_EQ(reader.nextBufferedLine(), QByteArrayView("one"));
    EXPECT_EQ(reader.nextBufferedLine(), std::nullopt); // "t" is not a whole line
    reader.readAhead(100); // to the end
    EXPECT_EQ(reader.nextBufferedLine(), QByteArrayView("two"));
    EXPECT_EQ(reader.nextBufferedLine(), QByteArrayView("three"));
    EXPECT_EQ(reader.nextBufferedLine(), std::nullopt);
    EXPECT_EQ(reader.nextLine(), std::nullopt);
}

TEST(TranscriptLineReader, MissingFileGivesNoLines)
{
    TranscriptLineReader reader(TestEnvironment::scratchHome() + u"/missing.jsonl"_s);
    EXPECT_FALSE(reader.isOpen());
    EXPECT_FALSE(reader.nextLine());
}

TEST(TranscriptLineReader, ALineOverManyChunksIsScannedOnce)
{
    // Read 64 bytes at a time, a line that rescanned its pending bytes at every chunk would take
    // hours here.
    const QByteArray content = QByteArray(8 * 1024 * 1024, 'x') + "\nend\n";
    const QString path = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/t.jsonl"_s, content);
    TranscriptLineReader reader(path, 64);
    EXPECT_EQ(reader.nextLine().value_or(QByteArrayView()).size(), 8 * 1024 * 1024);
    EXPECT_EQ(reader.nextLine().value_or(QByteArrayView()), "end");
    EXPECT_FALSE(reader.nextLine());
}

TEST(TranscriptLineReader, LinesOverTheLimitAreSkipped)
{
    const QByteArray longLine(50, 'x');
    const QByteArray content
        = "one\n" + longLine + "\ntwo\n" + longLine + "\r\n" + QByteArray(20, 'y') + "\n" + longLine;
    const QString path = TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/t.jsonl"_s, content);
    for (const qsizetype chunk : { 1, 3, 16, 4096 }) {
        TranscriptLineReader reader(path, chunk);
        reader.setLineLengthLimit(20);
        QStringList lines;
        while (const auto line = reader.nextLine())
            lines.append(QString::fromUtf8(*line));
        EXPECT_EQ(lines, (QStringList{ u"one"_s, u"two"_s, QString(20, u'y') })) << "chunk size " << chunk;
    }
}

TEST(TranscriptLineReader, OnlyRegularFilesAreRead)
{
    const QString fifo = TestEnvironment::scratchHome() + u"/fifo.jsonl"_s;
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = TestEnvironment::scratchHome() + u"/folder.jsonl"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &path : { fifo, u"/dev/zero"_s, folder }) {
        TranscriptLineReader reader(path);
        EXPECT_FALSE(reader.isOpen()) << path.toStdString();
        EXPECT_TRUE(reader.failed()) << path.toStdString();
        EXPECT_FALSE(reader.nextLine()) << path.toStdString();
    }
}
