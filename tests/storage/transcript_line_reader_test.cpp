#include "storage/detail/transcript_line_reader.h"
#include "storage_test_support.h"
#include "test_environment.h"

#include <gtest/gtest.h>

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
    for (const qsizetype chunk : { 1, 2, 3, 7, 64, 131072 })
        EXPECT_EQ(readLines(path, chunk), GetParam().lines) << "chunk size " << chunk;
}

INSTANTIATE_TEST_SUITE_P(TranscriptLineReader, LineSplitting,
    testing::Values(LineCase{ "Plain", "{\"a\":1}\n{\"b\":2}\n", { u"{\"a\":1}"_s, u"{\"b\":2}"_s } },
        LineCase{ "LastLineWithoutFeed", "one\ntwo", { u"one"_s, u"two"_s } },
        LineCase{ "CarriageReturnsDropOnce", "one\r\ntwo\r\r\nthree\r", { u"one"_s, u"two\r"_s, u"three"_s } },
        LineCase{ "EmptyLinesSkipped", "\n\none\n\r\n\ntwo\n\n", { u"one"_s, u"two"_s } }, LineCase{ "Empty", "", {} },
        LineCase{ "LineLongerThanManyChunks", QByteArray(1000, 'x') + "\nend", { QString(1000, u'x'), u"end"_s } },
        LineCase{ "Utf8SplitAcrossChunks", "gr\xc3\xbc\xc3\x9f\ndone", { u"grüß"_s, u"done"_s } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TranscriptLineReader, MissingFileGivesNoLines)
{
    TranscriptLineReader reader(TestEnvironment::scratchHome() + u"/missing.jsonl"_s);
    EXPECT_FALSE(reader.isOpen());
    EXPECT_FALSE(reader.nextLine());
}
