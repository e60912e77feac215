#include "ui/webtranscript/html/markdown_table.h"

#include "ui/webtranscript/html/markdown_inline.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace MarkdownTable {

namespace {

QStringView trimmedHorizontally(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (text[from] == u' ' || text[from] == u'\t'))
        ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t'))
        --to;
    return text.mid(from, to - from);
}

QList<QStringView> splitCells(QStringView line)
{
    if (line.startsWith(u'|'))
        line = line.sliced(1);
    if (line.endsWith(u'|'))
        line = line.chopped(1);
    QList<QStringView> cells = line.split(u'|');
    for (QStringView &cell : cells)
        cell = trimmedHorizontally(cell);
    return cells;
}

std::optional<QString> alignment(QStringView cell)
{
    const bool left = cell.startsWith(u':');
    const bool right = cell.endsWith(u':');
    if (left && right)
        return u"center"_s;
    if (right)
        return u"right"_s;
    if (left)
        return u"left"_s;
    return std::nullopt;
}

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

} // namespace

QStringList tableRowCells(QStringView trimmedLine)
{
    QStringList cells;
    for (const QStringView cell : splitCells(trimmedLine))
        cells.append(cell.toString());
    return cells;
}

bool isTableSeparatorRow(QStringView trimmedLine)
{
    const auto separatorCharacter
        = [](QChar c) { return c == u'|' || c == u':' || c == u'-' || c == u' ' || c == u'\t'; };
    if (!std::ranges::all_of(trimmedLine, separatorCharacter))
        return false;
    const QList<QStringView> parts = splitCells(trimmedLine);
    if (parts.size() < 2)
        return false;
    return std::ranges::all_of(parts, [](QStringView part) {
        if (part.size() < 3)
            return false;
        qsizetype from = 0;
        qsizetype to = part.size();
        while (from < to && part[from] == u':')
            ++from;
        while (to > from && part[to - 1] == u':')
            --to;
        const QStringView dashes = part.mid(from, to - from);
        return dashes.size() >= 3 && std::ranges::all_of(dashes, [](QChar c) { return c == u'-'; });
    });
}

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

PendingTable::Step PendingTable::step(QStringView trimmed, std::optional<QStringView> following, bool showImages,
    const QString &projectFolder, MarkdownBlocks::BlockOutput &blocks)
{
    if (!m_rows.isEmpty() && isTableSeparatorRow(trimmed)) {
        const QList<QStringView> cells = splitCells(trimmed);
        if (cells.size() == m_rows.first().size()) {
            // A later alignment-shaped row replaces the alignments and adds no row.
            m_hasSeparator = true;
            m_alignments.clear();
            for (const QStringView cell : cells)
                m_alignments.append(alignment(cell));
            return Step::Consumed;
        }
        flush(showImages, projectFolder, blocks);
    }
    if (!trimmed.contains(u'|'))
        return Step::NotConsumed;
    const QList<QStringView> cells = splitCells(trimmed);
    if (cells.size() <= 1)
        return Step::NotConsumed;
    if (m_hasSeparator) {
        if (cells.size() != m_rows.first().size())
            return Step::NotConsumed;
        m_rows.append(cells);
        return Step::Consumed;
    }
    if (!m_rows.isEmpty() || !following)
        return Step::NotConsumed;
    const qsizetype nextEnd = following->indexOf(u'\n');
    const QStringView next = (nextEnd < 0 ? *following : following->first(nextEnd)).trimmed();
    if (isTableSeparatorRow(next) && splitCells(next).size() == cells.size())
        return Step::StartsTable;
    return Step::NotConsumed;
}

void PendingTable::startTable(QStringView trimmed)
{
    m_rows.append(splitCells(trimmed));
}

void PendingTable::flush(bool showImages, const QString &projectFolder, MarkdownBlocks::BlockOutput &blocks)
{
    if (m_rows.isEmpty())
        return;
    const qsizetype firstBodyRow = m_hasSeparator ? 1 : 0;
    qsizetype columns = 0;
    for (const QList<QStringView> &row : m_rows)
        columns = std::max(columns, row.size());
    QStringList columnClasses; // the class attribute of each column's cells, with its leading space
    for (qsizetype c = 0; c < columns; ++c) {
        bool anyValue = false;
        bool numeric = true;
        for (qsizetype r = firstBodyRow; r < m_rows.size() && numeric; ++r) {
            if (c >= m_rows[r].size())
                continue;
            const QStringView cell = m_rows[r][c];
            if (cell.isEmpty() || cell == u"-" || cell == u"\u2014")
                continue;
            anyValue = true;
            numeric = isNumericValue(cell);
        }
        QStringList parts;
        if (anyValue && numeric)
            parts.append(u"num"_s);
        if (c < m_alignments.size() && m_alignments[c])
            parts.append("align-"_L1 + *m_alignments[c]);
        columnClasses.append(parts.isEmpty() ? QString() : " class=\""_L1 + parts.join(u' ') + u'"');
    }
    QString &html = blocks.next();
    html += "<div class=\"cv-table-wrap\"><table>"_L1;
    const auto appendRow = [&](const QList<QStringView> &row, QLatin1StringView tag) {
        html += "<tr>"_L1;
        for (qsizetype c = 0; c < row.size(); ++c) {
            html += u'<';
            html += tag;
            html += columnClasses[c];
            html += u'>';
            MarkdownInline::appendHTML(html, row[c], showImages, projectFolder);
            html += "</"_L1;
            html += tag;
            html += u'>';
        }
        html += "</tr>"_L1;
    };
    if (m_hasSeparator) {
        html += "<thead>"_L1;
        appendRow(m_rows.first(), "th"_L1);
        html += "</thead>"_L1;
    }
    html += "<tbody>"_L1;
    for (qsizetype r = firstBodyRow; r < m_rows.size(); ++r)
        appendRow(m_rows[r], "td"_L1);
    html += "</tbody></table></div>"_L1;
    m_rows.clear();
    m_alignments.clear();
    m_hasSeparator = false;
}

} // namespace MarkdownTable
