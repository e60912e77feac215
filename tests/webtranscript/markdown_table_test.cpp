#include "qt_test_printers.h"
#include "random_text.h"
#include "ui/webtranscript/html/markdown_html.h"
#include "ui/webtranscript/html/markdown_table.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString table(const QString &head, const QString &body)
{
    return u"<div class=\"cv-table-wrap\"><table>"_s + head + u"<tbody>"_s + body + u"</tbody></table></div>"_s;
}

} // namespace

TEST(MarkdownTable, NumericColumnsAndAlignment)
{
    const QString markdown = u"| Name | Count |\n|---|---:|\n| a | 1 |\n| b | 2,5 |"_s;
    EXPECT_EQ(MarkdownHtml::markdownToHTML(markdown, true),
        table(u"<thead><tr><th>Name</th><th class=\"num align-right\">Count</th></tr></thead>"_s,
            u"<tr><td>a</td><td class=\"num align-right\">1</td></tr>"
            "<tr><td>b</td><td class=\"num align-right\">2,5</td></tr>"_s));

    const QString aligned = u"|l|c|r|n|\n| :--- | :---: | ---: | --- |\n|x|y|z|w|"_s;
    EXPECT_EQ(MarkdownHtml::markdownToHTML(aligned, true),
        table(u"<thead><tr><th class=\"align-left\">l</th><th class=\"align-center\">c</th><th "
              u"class=\"align-right\">r</th>"
              "<th>n</th></tr></thead>"_s,
            u"<tr><td class=\"align-left\">x</td><td class=\"align-center\">y</td><td class=\"align-right\">z</td>"
            "<td>w</td></tr>"_s));
}

TEST(MarkdownTable, CellsConvertInlineAndAnotherWidthEndsTheTable)
{
    const QString markdown
        = u"| a | b |\n| --- | --- |\n| `x` **y** | ![p](https://e.com/p.png) |\n| 1 | 2 | 3 |\nafter"_s;
    const QString head = u"<thead><tr><th>a</th><th>b</th></tr></thead>"_s;
    EXPECT_EQ(MarkdownHtml::markdownToHTML(markdown, true),
        table(head,
            u"<tr><td><code>x</code> <strong>y</strong></td>"
            "<td><span class=\"cv-image-placeholder\" role=\"img\" aria-label=\"Image: p\" "
            "title=\"https://e.com/p.png\"><span class=\"cv-image-placeholder-glyph\" "
            "aria-hidden=\"true\"></span><span "
            "class=\"cv-image-placeholder-label\" aria-hidden=\"true\">p</span></span></td></tr>"_s)
            + u"\n<p>| 1 | 2 | 3 |<br>after</p>"_s);
    EXPECT_EQ(MarkdownHtml::markdownToHTML(markdown, false),
        table(head, u"<tr><td><code>x</code> <strong>y</strong></td><td>[Image: p.png]</td></tr>"_s)
            + u"\n<p>| 1 | 2 | 3 |<br>after</p>"_s);
}

TEST(MarkdownTable, TablesNeedAnAlignmentRowOfTheHeadersWidth)
{
    const struct {
        QString markdown;
        QString html;
    } cases[] = {
        { u"| a | b |\n| c | d |"_s, u"<p>| a | b |<br>| c | d |</p>"_s },
        { u"| a | b |\n|---|---|---|"_s, u"<p>| a | b |<br>|---|---|---|</p>"_s },
        { u"| a |\n|---|"_s, u"<p>| a |<br>|---|</p>"_s },
        { u"a | b\n---|---\nc | d\n|:---:|---:|\ne | f"_s,
            table(u"<thead><tr><th class=\"align-center\">a</th><th class=\"align-right\">b</th></tr></thead>"_s,
                u"<tr><td class=\"align-center\">c</td><td class=\"align-right\">d</td></tr>"
                "<tr><td class=\"align-center\">e</td><td class=\"align-right\">f</td></tr>"_s) },
        { u"| a | b |\n|---|---|\n\n| c | d |"_s,
            table(u"<thead><tr><th>a</th><th>b</th></tr></thead>"_s, QString()) + u"\n<p>| c | d |</p>"_s },
    };
    for (const auto &c : cases)
        EXPECT_EQ(MarkdownHtml::markdownToHTML(c.markdown, true), c.html) << c.markdown.toStdString();
}

TEST(MarkdownTable, ColumnsOfNumbers)
{
    const auto classes = [](const QStringList &cells) {
        QString markdown = u"| h | x |\n|---|---|\n"_s;
        for (const QString &cell : cells)
            markdown += u"| "_s + cell + u" | x |\n"_s;
        return MarkdownHtml::markdownToHTML(markdown, true).contains(u"<th class=\"num\">h</th>");
    };
    EXPECT_TRUE(classes({ u"12%"_s, u"\u2014"_s, QString(), u"**3**"_s, u"`4`"_s }));
    EXPECT_FALSE(classes({ u"12%"_s, u"n/a"_s }));
    EXPECT_FALSE(classes({ u"-"_s, QString(), u"\u2014"_s }));

    for (const QString &cell : { u"~5 ms"_s, u"\u22123.2%"_s, u"$1,200"_s, u"\u20ac 9"_s, u"4x"_s, u"12 pts"_s, u"+7"_s,
             u"1.5 GB"_s, u"3\u00d7"_s, u"\u2248 10k"_s })
        EXPECT_TRUE(MarkdownTable::isNumericCell(cell)) << cell.toStdString();
    for (const QString &cell : { u"5 min"_s, u"1/2"_s, u"v1"_s, u"1 2 3 apples"_s, QString() })
        EXPECT_FALSE(MarkdownTable::isNumericCell(cell)) << cell.toStdString();
}

TEST(MarkdownTable, RowAndSeparatorShapes)
{
    EXPECT_EQ(MarkdownTable::tableRowCells(u"| a || b |"_s), (QStringList{ u"a"_s, QString(), u"b"_s }));
    EXPECT_EQ(MarkdownTable::tableRowCells(u"a |\tb"_s), (QStringList{ u"a"_s, u"b"_s }));
    for (const QString &row :
        { u"|---|:---:|"_s, u"---|---"_s, u"| :--- | ---: |"_s, u"|--|--|"_s, u"|---|:--:|"_s, u"|:-|-:|"_s })
        EXPECT_TRUE(MarkdownTable::isTableSeparatorRow(row)) << row.toStdString();
    for (const QString &row : { u"|---|"_s, u"| - - - | --- |"_s, u"|---|-x-|"_s, u"|:|---|"_s, u"|::|-|"_s })
        EXPECT_FALSE(MarkdownTable::isTableSeparatorRow(row)) << row.toStdString();
}

TEST(MarkdownTable, NumericCellsAreWhatTheNumberPatternAccepts)
{
    static const QRegularExpression numeric(
        u"^[+\\-\u2212~\u2248]?\\s?[$\u20ac\u00a3\u00a5]?\\s?\\d[\\d,.\\s]*\\s?(%|[kKMBT]|ms|s|m|h|x|\u00d7|GB|MB|KB|TB|pts?)?$"_s);
    const QString alphabet = u"+-\u2212~\u2248 \t$\u20ac\u00a3\u00a5019,.%kKMBTmshx\u00d7GBptsa/"_s;
    QRandomGenerator random(11);
    for (int round = 0; round < 40000; ++round) {
        const QString cell = randomText(random, alphabet, 0, 8);
        ASSERT_EQ(MarkdownTable::isNumericCell(cell), numeric.match(cell).hasMatch())
            << '"' << cell.toStdString() << '"';
    }
}
