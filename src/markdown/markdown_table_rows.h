#pragma once

#include <QList>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

// Pipe tables of message markdown, collected line by line: a header row immediately followed by an
// alignment row of as many cells, then body rows of that count. Shared by every converter of the
// markdown; what a table becomes is the converter's. Pure; any thread.
namespace MarkdownTableRows {

enum class TableAlignment { Left, Center, Right };

// The text without the spaces and tabs around it.
QStringView trimmedHorizontally(QStringView text);

// The cells of a trimmed line: one leading and one trailing "|" removed, split at every "|", each
// cell trimmed of spaces and tabs; empty cells stay.
QList<QStringView> splitCells(QStringView trimmedLine);
QStringList tableRowCells(QStringView trimmedLine);

// Whether a trimmed line is an alignment row: at least two cells, each of one "-" or more once ":"
// is trimmed from its ends ("|:--|--:|", as people write it, counts).
bool isTableSeparatorRow(QStringView trimmedLine);

// A table as collected: its rows (the header row first when it has an alignment row), views into
// the text being converted.
struct CollectedTable {
    QList<QList<QStringView>> rows;
    bool hasSeparator = false;
    QList<std::optional<TableAlignment>> alignments; // per column of the alignment row
};

// The table being collected while a block converter reads lines.
class TableCollector
{
public:
    enum class Step {
        Consumed, // the line belongs to the table
        StartsTable, // the line is a header row: flush the paragraph and the list, then startTable()
        NotConsumed, // the line is for the paragraph step
    };
    // Receives a finished table.
    using Emit = std::function<void(const CollectedTable &)>;

    bool isEmpty() const { return m_table.rows.isEmpty(); }

    // The table step for the trimmed line; `following` is the text after the line's line feed (none
    // when the line is the last). An alignment row of another width emits the pending table first.
    Step step(QStringView trimmed, std::optional<QStringView> following, const Emit &emit);

    // Holds the trimmed line as the header row of a new table. The line must outlive the table.
    void startTable(QStringView trimmed);

    // Emits the pending table and clears it; nothing when none is pending.
    void flush(const Emit &emit);

private:
    CollectedTable m_table;
};

} // namespace MarkdownTableRows
