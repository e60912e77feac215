#include "model/line_changes.h"

#include <QStringList>

#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString lines(std::initializer_list<const char *> parts, bool finalLineFeed = true)
{
    QStringList list;
    for (const char *part : parts)
        list.append(QString::fromUtf8(part));
    return list.join(u'\n') + (finalLineFeed ? u"\n"_s : QString());
}

} // namespace

struct ChangeCase {
    const char *name;
    std::optional<QString> before;
    std::optional<QString> after;
    std::optional<LineChangeCounts> counts;
};

class LineChangeCount : public testing::TestWithParam<ChangeCase>
{
};

TEST_P(LineChangeCount, Count)
{
    EXPECT_EQ(LineChanges::counts(GetParam().before, GetParam().after), GetParam().counts);
}

INSTANTIATE_TEST_SUITE_P(EditedFiles, LineChangeCount,
    testing::Values(ChangeCase{ "BothAbsent", std::nullopt, std::nullopt, std::nullopt },
        // As git counts: a final line feed ends the last line and starts none.
        ChangeCase{ "NewFileEndingInALineFeed", std::nullopt, lines({ "a", "b" }), LineChangeCounts{ 2, 0 } },
        ChangeCase{
            "NewFileWithoutAFinalLineFeed", std::nullopt, lines({ "a", "b" }, false), LineChangeCounts{ 2, 0 } },
        ChangeCase{ "DeletedFile", u"x"_s, std::nullopt, LineChangeCounts{ 0, 1 } },
        ChangeCase{ "AnEmptyNewFileCountsOneLine", std::nullopt, u""_s, LineChangeCounts{ 1, 0 } },
        ChangeCase{ "FinalLineFeedAdded", lines({ "a", "b" }, false), lines({ "a", "b" }), LineChangeCounts{ 1, 1 } },
        ChangeCase{ "LineAppended", lines({ "a" }), lines({ "a", "b" }), LineChangeCounts{ 1, 0 } },
        ChangeCase{ "Equal", lines({ "a", "b" }), lines({ "a", "b" }), LineChangeCounts{ 0, 0 } },
        ChangeCase{ "CrLfEqualsLf", u"a\r\nb\r\n"_s, lines({ "a", "b" }), LineChangeCounts{ 0, 0 } },
        ChangeCase{ "OneReplaced", lines({ "a", "b" }), lines({ "b", "c" }), LineChangeCounts{ 1, 1 } },
        // git's "no newline at end of file": the last line without its line feed is another line.
        ChangeCase{ "OneReplacedBeforeAnUnendedLastLine", lines({ "a", "b" }, false), lines({ "b", "c" }, false),
            LineChangeCounts{ 2, 2 } },
        ChangeCase{ "OrderMatters", lines({ "a", "b", "c" }), lines({ "c", "b", "a" }), LineChangeCounts{ 2, 2 } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EditedFiles, CommonLinesOfLargeFilesFallBackToTheMultisetCount)
{
    // 1500 × 1500 lines pass the exact limit: reversed lines still all count as common.
    QStringList forward;
    for (int i = 0; i < 1500; ++i)
        forward.append(u"line %1"_s.arg(i));
    QStringList backward = forward;
    std::reverse(backward.begin(), backward.end());
    const QList<QStringView> a(forward.cbegin(), forward.cend());
    const QList<QStringView> b(backward.cbegin(), backward.cend());
    EXPECT_EQ(LineChanges::commonLineCount(a, b), 1500);
    // Below the limit the count is the exact longest common subsequence.
    EXPECT_EQ(LineChanges::commonLineCount(a.first(1000), b.last(1000)), 1);
    EXPECT_EQ(LineChanges::commonLineCount({}, b), 0);
}

TEST(ClaudeEditExtraction, LineCounts)
{
    EXPECT_EQ(LineChanges::counts(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(LineChanges::counts(u"a\r\nb"_s, std::nullopt), (LineChangeCounts{ 0, 2 }));
    EXPECT_EQ(LineChanges::counts(std::nullopt, QString()), (LineChangeCounts{ 1, 0 }));
    EXPECT_EQ(LineChanges::counts(std::nullopt, u"Hello there!\r\nWelcome.\r\n"_s), (LineChangeCounts{ 2, 0 }));
    EXPECT_EQ(LineChanges::textLines(u"Hello there!\nWelcome.\n"_s), (QStringList{ u"Hello there!"_s, u"Welcome."_s }));
    EXPECT_EQ(LineChanges::textLines(u"a\r\n\nb"_s), (QStringList{ u"a"_s, QString(), u"b"_s }));
    EXPECT_TRUE(LineChanges::textLines(QString()).isEmpty());
    EXPECT_EQ(LineChanges::counts(u"a\nb\nc"_s, u"a\r\nb\r\nc"_s), (LineChangeCounts{ 0, 0 }));
    EXPECT_EQ(LineChanges::counts(u"a\nb\nc\nd"_s, u"b\nx\nd"_s), (LineChangeCounts{ 1, 2 }));
}

TEST(ClaudeEditExtraction, CommonLinesBySubsequenceOrByOverlap)
{
    // Order matters to the subsequence but not to the overlap: reversed lists share 1 line in order.
    const auto numbered = [](int count, bool reversed) {
        QStringList lines;
        for (int index = 0; index < count; ++index)
            lines.append(QString::number(reversed ? count - index : index + 1));
        return lines;
    };
    EXPECT_EQ(LineChanges::commonLineCount(numbered(1000, false), numbered(1000, true) + numbered(1000, false)), 1000);
    EXPECT_EQ(LineChanges::commonLineCount(numbered(1000, false), numbered(2000, true)), 1);
    EXPECT_EQ(LineChanges::commonLineCount(numbered(2000, false), numbered(2000, true)), 2000);
    EXPECT_EQ(
        LineChanges::commonLineCount(QStringList{ u"a"_s, u"a"_s, u"b"_s }, QStringList{ u"a"_s, u"b"_s, u"b"_s }), 2);
    EXPECT_EQ(LineChanges::commonLineCount(QStringList(), QStringList{ u"a"_s }), 0);
}
