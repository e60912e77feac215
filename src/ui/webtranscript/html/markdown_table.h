#pragma once

#include "markdown/markdown_blocks.h"
#include "markdown/markdown_table_rows.h"
#include "ui/webtranscript/html/markdown_inline.h"

#include <QString>
#include <QStringView>

#include <optional>

// Pipe tables of message markdown as the page's HTML. Columns whose body cells all read as numbers
// get the class "num"; aligned columns "align-left", "align-center" or "align-right".
namespace MarkdownTable {

using MarkdownTableRows::isTableSeparatorRow;
using MarkdownTableRows::tableRowCells;

// Whether a body cell reads as a number: an optional sign, currency sign, digits with separators
// and an optional unit ("12%", "~5 ms", "$1,200", "4x").
bool isNumericCell(QStringView cell);

// Writes a collected table as one block; the cells convert in the conversion's scratch space.
void writeTable(const MarkdownTableRows::CollectedTable &table, bool showImages, const QString &projectFolder,
    MarkdownInline::Scratch &scratch, MarkdownBlocks::BlockOutput &blocks);

} // namespace MarkdownTable
