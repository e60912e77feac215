#include "storage/detail/transcript_line_reader.h"
#include "storage_test_support.h"
#include "test_environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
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
        LineCase{ "LongShortLong",
            QByteArray(1000, 'x') + "\n" + QByteArray("ab\n").repeated(50) + QByteArray(500, 'y'),
            QStringList{ QString(1000, u'x') } + QStringList(50, u"ab"_s) + QStringList{ QString(500, u'y') } },
        LineCase{ "Utf8SplitAcrossChunks", "gr\xc3\xbc\xc3\x9f\ndone", { u"grüß"_s, u"done"_s } }),
    [](const auto &info) { return std::string(info.param.name); });

// Readers on several threads at once, each reusing its buffer from file to file, share the room for
// long lines: every line still comes out whole and as written.
TEST(TranscriptLineReader, ReadersOnManyThreadsShareTheRoomForLongLines)
{
    QStringList paths;
    QList<QStringList> expected;
    for (int file = 0; file < 6; ++file) {
        QByteArray content;
        QStringList lines;
        for (int line = 0; line < 40; ++line) {
            const QByteArray text = QByteArray::number(file) + ':'
                + QByteArray((line * 7919 + file * 131) % 3000 + 1, char('a' + line % 26));
            content += text + '\n';
            lines.append(QString::fromLatin1(text));
        }
        paths.append(
            TestEnvironment::writeFile(TestEnvironment::scratchHome() + u"/many%1.jsonl"_s.arg(file), content));
        expected.append(lines);
    }
    std::vector<QList<QStringList>> read(4);
    std::vector<std::thread> threads;
    for (size_t thread = 0; thread < read.size(); ++thread) {
        threads.emplace_back([&, thread] {
            TranscriptLineReader reader(64);
            for (int round = 0; round < 3; ++round) {
                for (const QString &path : std::as_const(paths)) {
                    reader.open(path);
                    QStringList lines;
                    while (const auto line = reader.nextLine())
                        lines.append(QString::fromLatin1(*line));
                    read[thread].append(lines);
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    TranscriptLineReader::releaseIdleLongLineBuffers();
    for (const QList<QStringList> &files : read) {
        ASSERT_EQ(files.size(), 3 * paths.size());
        for (qsizetype i = 0; i < files.size(); ++i)
            EXPECT_EQ(files[i], expected[i % paths.size()]) << "file " << i % paths.size();
    }
}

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
