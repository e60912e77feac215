#include "markdown/markdown_table_rows.h"

#include "markdown/markdown_inline_scan.h"

#include <algorithm>

namespace MarkdownTableRows {

namespace {

std::optional<TableAlignment> alignment(QStringView cell)
{
    const bool left = cell.startsWith(u':');
    const bool right = cell.endsWith(u':');
    if (left && right)
        return TableAlignment::Center;
    if (right)
        return TableAlignment::Right;
    if (left)
        return TableAlignment::Left;
    return std::nullopt;
}

} // namespace

QStringView trimmedHorizontally(QStringView text)
{
    return MarkdownInlineScan::trimmedWhere(text, [](QChar c) { return c == u' ' || c == u'\t'; });
}

QList<QStringView> splitCells(QStringView line)
{
    if (line.startsWith(u'|'))
        line = line.sliced(1);
    if (line.endsWith(u'|'))
        line = line.chopped(1);
    QList<QStringView> cells;
    cells.reserve(std::count(line.begin(), line.end(), u'|') + 1);
    for (qsizetype from = 0;;) {
        const qsizetype bar = MarkdownInlineScan::findUnit(line, from, u'|');
        cells.append(trimmedHorizontally(line.mid(from, bar - from)));
        if (bar == line.size())
            return cells;
        from = bar + 1;
    }
}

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
        qsizetype from = 0;
        qsizetype to = part.size();
        while (from < to && part[from] == u':')
            ++from;
        while (to > from && part[to - 1] == u':')
            --to;
        const QStringView dashes = part.mid(from, to - from);
        return !dashes.isEmpty() && std::ranges::all_of(dashes, [](QChar c) { return c == u'-'; });
    });
}

TableCollector::Step TableCollector::step(QStringView trimmed, std::optional<QStringView> following, const Emit &emit)
{
    if (!m_table.rows.isEmpty() && isTableSeparatorRow(trimmed)) {
        const QList<QStringView> cells = splitCells(trimmed);
        if (cells.size() == m_table.rows.first().size()) {
            // A later alignment-shaped row replaces the alignments and adds no row.
            m_table.hasSeparator = true;
            m_table.alignments.clear();
            for (const QStringView cell : cells)
                m_table.alignments.append(alignment(cell));
            return Step::Consumed;
        }
        flush(emit);
    }
    if (MarkdownInlineScan::findUnit(trimmed, 0, u'|') == trimmed.size())
        return Step::NotConsumed;
    const QList<QStringView> cells = splitCells(trimmed);
    if (cells.size() <= 1)
        return Step::NotConsumed;
    if (m_table.hasSeparator) {
        if (cells.size() != m_table.rows.first().size())
            return Step::NotConsumed;
        m_table.rows.append(cells);
        return Step::Consumed;
    }
    if (!m_table.rows.isEmpty() || !following)
        return Step::NotConsumed;
    const qsizetype nextEnd = following->indexOf(u'\n');
    const QStringView next = (nextEnd < 0 ? *following : following->first(nextEnd)).trimmed();
    if (isTableSeparatorRow(next) && splitCells(next).size() == cells.size())
        return Step::StartsTable;
    return Step::NotConsumed;
}

void TableCollector::startTable(QStringView trimmed)
{
    m_table.rows.append(splitCells(trimmed));
}

void TableCollector::flush(const Emit &emit)
{
    if (m_table.rows.isEmpty())
        return;
    emit(m_table);
    m_table = {};
}

} // namespace MarkdownTableRows
