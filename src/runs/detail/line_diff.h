#pragma once

#include "model/git_diff_line.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One row of a line difference between two texts, before it gets the id of the list it is shown in
// (permission previews, the inline diffs of a run's edited files).
struct InlineDiffRow {
    GitDiffLine::Kind kind;
    std::optional<qint64> oldLineNumber; // 1-based
    std::optional<qint64> newLineNumber; // 1-based
    QString text;
    bool operator==(const InlineDiffRow &) const = default;
};

// One removal or insertion of a line difference: the line's 0-based index in the old list (a
// removal) or the new list (an insertion), the position at which the difference listed it, and the
// line.
struct OrderedChange {
    qsizetype offset = 0;
    qsizetype order = 0;
    QString text;
    bool operator==(const OrderedChange &) const = default;
};

// The removals or the insertions of a line difference: by offset, then by the order listed.
bool lineChangePrecedes(const OrderedChange &a, const OrderedChange &b);

namespace LineDiff {

// The rows of a shortest edit script from oldLines to newLines, in file order: context rows for
// kept lines and, at one position, deletions before additions.
QList<InlineDiffRow> lineDiffRows(const QStringList &oldLines, const QStringList &newLines);

// The rows within `context` rows of a change; each stretch of hidden unchanged rows becomes one
// omittedContext row with its length. No changed row gives no rows at all.
QList<InlineDiffRow> foldUnchangedRows(const QList<InlineDiffRow> &rows, qsizetype context);

} // namespace LineDiff
