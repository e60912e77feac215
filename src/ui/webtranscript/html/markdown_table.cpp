#include "ui/webtranscript/html/markdown_table.h"

#include "ui/webtranscript/html/markdown_inline.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace MarkdownTable {

namespace {

using MarkdownTableRows::trimmedHorizontally;

// Whether a cell's value reads as a number once bold marks and backticks are removed.
bool isNumericValue(QStringView cell)
{
    if (!cell.contains(u'*') && !cell.contains(u'`'))
        return isNumericCell(trimmedHorizontally(cell));
    QString value = cell.toString();
    value.remove("**"_L1);
    value.remove(u'`');
    return isNumericCell(trimmedHorizontally(value));
}

QLatin1StringView alignmentName(MarkdownTableRows::TableAlignment alignment)
{
    switch (alignment) {
    case MarkdownTableRows::TableAlignment::Left:
        return "left"_L1;
    case MarkdownTableRows::TableAlignment::Center:
        return "center"_L1;
    case MarkdownTableRows::TableAlignment::Right:
        return "right"_L1;
    }
    return "left"_L1;
}

} // namespace

bool isNumericCell(QStringView cell)
{
    // An optional sign, an optional space, an optional currency sign, an optional space, a digit,
    // then digits, commas, points and whitespace, and an optional unit. The unit cannot start with
    // any character of that run, so the run ends where the unit begins.
    const auto isSpace = [](QChar c) { return c == u' ' || (c.unicode() >= u'\t' && c.unicode() <= u'\r'); };
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0;
    const auto skipOne = [&](auto predicate) {
        if (i < cell.size() && predicate(cell[i]))
            ++i;
    };
    skipOne([](QChar c) { return c == u'+' || c == u'-' || c == u'\u2212' || c == u'~' || c == u'\u2248'; });
    skipOne(isSpace);
    skipOne([](QChar c) { return c == u'$' || c == u'\u20ac' || c == u'\u00a3' || c == u'\u00a5'; });
    skipOne(isSpace);
    if (i == cell.size() || !isDigit(cell[i]))
        return false;
    while (i < cell.size() && (isDigit(cell[i]) || cell[i] == u',' || cell[i] == u'.' || isSpace(cell[i])))
        ++i;
    static constexpr QStringView units[] = { u"", u"%", u"k", u"K", u"M", u"B", u"T", u"ms", u"s", u"m", u"h", u"x",
        u"\u00d7", u"GB", u"MB", u"KB", u"TB", u"pt", u"pts" };
    return std::ranges::find(units, cell.sliced(i)) != std::end(units);
}

void writeTable(const MarkdownTableRows::CollectedTable &table, bool showImages, const QString &projectFolder,
    MarkdownInline::Scratch &scratch, MarkdownBlocks::BlockOutput &blocks)
{
    const QList<QList<QStringView>> &rows = table.rows;
    const qsizetype firstBodyRow = table.hasSeparator ? 1 : 0;
    qsizetype columns = 0;
    for (const QList<QStringView> &row : rows)
        columns = std::max(columns, row.size());
    QStringList columnClasses; // the class attribute of each column's cells, with its leading space
    for (qsizetype c = 0; c < columns; ++c) {
        bool anyValue = false;
        bool numeric = true;
        for (qsizetype r = firstBodyRow; r < rows.size() && numeric; ++r) {
            if (c >= rows[r].size())
                continue;
            const QStringView cell = rows[r][c];
            if (cell.isEmpty() || cell == u"-" || cell == u"\u2014")
                continue;
            anyValue = true;
            numeric = isNumericValue(cell);
        }
        QStringList parts;
        if (anyValue && numeric)
            parts.append(u"num"_s);
        if (c < table.alignments.size() && table.alignments[c])
            parts.append(u"align-" + alignmentName(*table.alignments[c]));
        columnClasses.append(parts.isEmpty() ? QString() : " class=\""_L1 + parts.join(u' ') + u'"');
    }
    QString &html = blocks.next();
    html += u"<div class=\"cv-table-wrap\"><table>";
    const auto appendRow = [&](const QList<QStringView> &row, QStringView tag) {
        html += u"<tr>";
        for (qsizetype c = 0; c < row.size(); ++c) {
            html += u'<';
            html += tag;
            html += columnClasses[c];
            html += u'>';
            MarkdownInline::appendHTML(html, row[c], showImages, projectFolder, scratch);
            html += u"</";
            html += tag;
            html += u'>';
        }
        html += u"</tr>";
    };
    if (table.hasSeparator) {
        html += u"<thead>";
        appendRow(rows.first(), u"th");
        html += u"</thead>";
    }
    html += u"<tbody>";
    for (qsizetype r = firstBodyRow; r < rows.size(); ++r)
        appendRow(rows[r], u"td");
    html += u"</tbody></table></div>";
}

} // namespace MarkdownTable
