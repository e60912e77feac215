#pragma once

#include "ui/webtranscript/html/markdown_blocks.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Pipe tables of message markdown: a header row immediately followed by an alignment row of as many
// cells, then body rows of that count. Columns whose body cells all read as numbers get the class
// "num"; aligned columns "align-left", "align-center" or "align-right".
namespace MarkdownTable {

// The cells of a trimmed line: one leading and one trailing "|" removed, split at every "|", each
// cell trimmed of spaces and tabs; empty cells stay.
QStringList tableRowCells(QStringView trimmedLine);

// Whether a trimmed line is an alignment row: at least two cells, each of at least three "-" once
// ":" is trimmed from its ends.
bool isTableSeparatorRow(QStringView trimmedLine);

// Whether a body cell reads as a number: an optional sign, currency sign, digits with separators
// and an optional unit ("12%", "~5 ms", "$1,200", "4x").
bool isNumericCell(QStringView cell);

// The table being collected while the block converter reads lines.
class PendingTable
{
public:
    enum class Step {
        Consumed, // the line belongs to the table
        StartsTable, // the line is a header row: flush the paragraph and the list, then startTable()
        NotConsumed, // the line is for the paragraph step
    };

    bool isEmpty() const { return m_rows.isEmpty(); }

    // The table step for the trimmed line; `following` is the text after the line's line feed (none
    // when the line is the last). An alignment row of another width writes the pending table into `blocks` first.
    Step step(QStringView trimmed, std::optional<QStringView> following, bool showImages, const QString &projectFolder,
        MarkdownBlocks::BlockOutput &blocks);

    // Holds the trimmed line as the header row of a new table. The line must outlive the table.
    void startTable(QStringView trimmed);

    // Writes the pending table as one block and clears it; nothing when none is pending.
    void flush(bool showImages, const QString &projectFolder, MarkdownBlocks::BlockOutput &blocks);

private:
    // The cells of the rows, the header row first: views into the text being converted, which
    // outlives the table.
    QList<QList<QStringView>> m_rows;
    bool m_hasSeparator = false;
    QList<std::optional<QString>> m_alignments; // "left", "center", "right"
};

} // namespace MarkdownTable
