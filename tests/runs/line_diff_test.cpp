#include "runs/detail/line_diff.h"
#include "runs_test_support.h"

#include <gtest/gtest.h>
#include <random>

using namespace Qt::StringLiterals;
using namespace RunsTest;

namespace {

QStringList split(const char *text)
{
    return QString::fromUtf8(text).split(u'\n');
}

// Length of the longest common subsequence, by the textbook table.
qsizetype commonLength(const QStringList &a, const QStringList &b)
{
    std::vector<std::vector<qsizetype>> table(a.size() + 1, std::vector<qsizetype>(b.size() + 1, 0));
    for (qsizetype i = 1; i <= a.size(); ++i) {
        for (qsizetype j = 1; j <= b.size(); ++j)
            table[i][j] = a[i - 1] == b[j - 1] ? table[i - 1][j - 1] + 1 : std::max(table[i - 1][j], table[i][j - 1]);
    }
    return table[a.size()][b.size()];
}

} // namespace

TEST(LineDiff, RowsFollowTheShortestEditScript)
{
    struct Case {
        const char *oldText;
        const char *newText;
        QStringList rows;
    };
    const Case cases[] = {
        { "a\nb", "a\nc\nb", { u"ctx 1 1 a"_s, u"add - 2 c"_s, u"ctx 2 3 b"_s } },
        { "a\nb\nc", "a\nx\nc", { u"ctx 1 1 a"_s, u"del 2 - b"_s, u"add - 2 x"_s, u"ctx 3 3 c"_s } },
        { "a\nb\nc", "c", { u"del 1 - a"_s, u"del 2 - b"_s, u"ctx 3 1 c"_s } },
        { "", "x\ny", { u"del 1 - "_s, u"add - 1 x"_s, u"add - 2 y"_s } },
        { "x\n", "x\n", { u"ctx 1 1 x"_s, u"ctx 2 2 "_s } },
    };
    for (const Case &testCase : cases) {
        EXPECT_EQ(describeRows(LineDiff::lineDiffRows(split(testCase.oldText), split(testCase.newText))), testCase.rows)
            << testCase.oldText << " -> " << testCase.newText;
    }
    EXPECT_TRUE(LineDiff::lineDiffRows({}, {}).isEmpty());
}

TEST(LineDiff, EveryDifferenceIsMinimalAndRebuildsBothTexts)
{
    std::mt19937 random(20260301);
    for (int round = 0; round < 400; ++round) {
        const auto randomLines = [&random] {
            QStringList lines;
            const int count = std::uniform_int_distribution<int>(0, 24)(random);
            for (int index = 0; index < count; ++index)
                lines.append(QString(QChar(u'a' + std::uniform_int_distribution<int>(0, 3)(random))));
            return lines;
        };
        const QStringList oldLines = randomLines();
        const QStringList newLines = randomLines();
        const QList<InlineDiffRow> rows = LineDiff::lineDiffRows(oldLines, newLines);

        QStringList rebuiltOld;
        QStringList rebuiltNew;
        qsizetype changes = 0;
        for (const InlineDiffRow &row : rows) {
            if (row.oldLineNumber) {
                EXPECT_EQ(*row.oldLineNumber, rebuiltOld.size() + 1);
                rebuiltOld.append(row.text);
            }
            if (row.newLineNumber) {
                EXPECT_EQ(*row.newLineNumber, rebuiltNew.size() + 1);
                rebuiltNew.append(row.text);
            }
            changes += row.kind != GitDiffLine::Kind::context();
        }
        ASSERT_EQ(rebuiltOld, oldLines) << "round " << round;
        ASSERT_EQ(rebuiltNew, newLines) << "round " << round;
        ASSERT_EQ(changes, oldLines.size() + newLines.size() - 2 * commonLength(oldLines, newLines))
            << "round " << round << ": " << oldLines.join(u"").toStdString() << " -> "
            << newLines.join(u"").toStdString();
    }
}

TEST(LineDiff, FoldingKeepsContextAroundChanges)
{
    QStringList oldLines;
    for (int line = 1; line <= 100; ++line)
        oldLines.append(u"line %1"_s.arg(line));
    QStringList newLines = oldLines;
    newLines[49] = u"changed"_s;
    const QList<InlineDiffRow> rows = LineDiff::lineDiffRows(oldLines, newLines);

    EXPECT_EQ(describeRows(LineDiff::foldUnchangedRows(rows, 3)),
        (QStringList{ u"omit 46"_s, u"ctx 47 47 line 47"_s, u"ctx 48 48 line 48"_s, u"ctx 49 49 line 49"_s,
            u"del 50 - line 50"_s, u"add - 50 changed"_s, u"ctx 51 51 line 51"_s, u"ctx 52 52 line 52"_s,
            u"ctx 53 53 line 53"_s, u"omit 47"_s }));
    EXPECT_EQ(describeRows(LineDiff::foldUnchangedRows(rows, 0)),
        (QStringList{ u"omit 49"_s, u"del 50 - line 50"_s, u"add - 50 changed"_s, u"omit 50"_s }));

    // Changes whose context windows meet show the rows between them once, without a marker.
    newLines[55] = u"second"_s;
    const QStringList near = describeRows(LineDiff::foldUnchangedRows(LineDiff::lineDiffRows(oldLines, newLines), 3));
    EXPECT_EQ(near.size(), 1 + 3 + 2 + 5 + 2 + 3 + 1);
    EXPECT_EQ(near.first(), u"omit 46"_s);
    EXPECT_EQ(near.last(), u"omit 41"_s);

    EXPECT_TRUE(LineDiff::foldUnchangedRows(LineDiff::lineDiffRows(oldLines, oldLines), 3).isEmpty());
}
