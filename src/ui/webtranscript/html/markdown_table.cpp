#include "ui/webtranscript/html/markdown_table.h"

#include "ui/webtranscript/html/markdown_inline.h"

#include <QVarLengthArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace MarkdownTable {

namespace {

using MarkdownTableRows::trimmedHorizontally;

// Whether a cell's value reads as a number once bold marks and backticks are removed.
bool isNumericValue(QStringView cell)
{
    if (MarkdownInlineScan::findEitherUnit(cell, 0, u'*', u'`') == cell.size())
        return isNumericCell(trimmedHorizontally(cell));
    // Every "**" (left to right, not overlapping) goes first, then every backtick.
    QVarLengthArray<char16_t, 128> withoutBold;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        if (cell[i] == u'*' && i + 1 < cell.size() && cell[i + 1] == u'*')
            ++i;
        else
            withoutBold.append(cell[i].unicode());
    }
    QVarLengthArray<char16_t, 128> value;
    for (const char16_t c : withoutBold) {
        if (c != u'`')
            value.append(c);
    }
    return isNumericCell(trimmedHorizontally(QStringView(value.data(), value.size())));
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

// The class attribute of a column's cells, with its leading space; nothing for a plain column.
void appendClassAttribute(QString &html, bool numeric, std::optional<MarkdownTableRows::TableAlignment> alignment)
{
    if (!numeric && !alignment)
        return;
    MarkdownInlineScan::appendUnits(html, u" class=\"");
    if (numeric)
        MarkdownInlineScan::appendUnits(html, u"num");
    if (alignment) {
        if (numeric)
            MarkdownInlineScan::appendUnits(html, u' ');
        MarkdownInlineScan::appendUnits(html, u"align-");
        html += alignmentName(*alignment);
    }
    MarkdownInlineScan::appendUnits(html, u'"');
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
    // Each column's cells: whether they all read as numbers, and the column's alignment.
    struct ColumnLook {
        bool numeric = false;
        std::optional<MarkdownTableRows::TableAlignment> alignment;
    };
    QVarLengthArray<ColumnLook, 16> looks(columns);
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
        looks[c].numeric = anyValue && numeric;
        if (c < table.alignments.size())
            looks[c].alignment = table.alignments[c];
    }
    QString &html = blocks.next();
    MarkdownInlineScan::appendUnits(html, u"<div class=\"cv-table-wrap\"><table>");
    const auto appendRow = [&](const QList<QStringView> &row, QStringView tag) {
        MarkdownInlineScan::appendUnits(html, u"<tr>");
        for (qsizetype c = 0; c < row.size(); ++c) {
            MarkdownInlineScan::appendUnits(html, u'<');
            MarkdownInlineScan::appendUnits(html, tag);
            appendClassAttribute(html, looks[c].numeric, looks[c].alignment);
            MarkdownInlineScan::appendUnits(html, u'>');
            MarkdownInline::appendHTML(html, row[c], showImages, projectFolder, scratch);
            MarkdownInlineScan::appendUnits(html, u"</");
            MarkdownInlineScan::appendUnits(html, tag);
            MarkdownInlineScan::appendUnits(html, u'>');
        }
        MarkdownInlineScan::appendUnits(html, u"</tr>");
    };
    if (table.hasSeparator) {
        MarkdownInlineScan::appendUnits(html, u"<thead>");
        appendRow(rows.first(), u"th");
        MarkdownInlineScan::appendUnits(html, u"</thead>");
    }
    MarkdownInlineScan::appendUnits(html, u"<tbody>");
    for (qsizetype r = firstBodyRow; r < rows.size(); ++r)
        appendRow(rows[r], u"td");
    MarkdownInlineScan::appendUnits(html, u"</tbody></table></div>");
}

} // namespace MarkdownTable
