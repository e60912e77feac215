#pragma once

#include "model/git_diff_line.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>

// Unified diff text of one file turned into display rows, and for every block of consecutive
// changed lines a small self-contained patch that `git apply` accepts: applied to the index it
// stages the block, applied in reverse to the working tree it reverts it. Pure functions, safe on
// any thread.
namespace UnifiedDiff {

struct HunkHeader {
    qint64 oldStart = 0;
    qint64 oldCount = 0;
    qint64 newStart = 0;
    qint64 newCount = 0;
    bool operator==(const HunkHeader &) const = default;
};

// What a line of a hunk body is. Other covers git's "\ No newline at end of file" marker, empty
// pieces and the file-header lines of a second diff joined after the hunk.
enum class HunkLineKind { Context, Addition, Deletion, Other };

struct ParsedUnifiedDiff {
    QList<GitDiffLine> rows; // display order
    QHash<QString, QString> patchesByID; // "h<hunk>-<block start>" -> patch text
    bool operator==(const ParsedUnifiedDiff &) const = default;
};

// The path relative to the repository root: "." for the root itself; a path outside the root
// comes back standardised when it was absolute and as given (after "~" expansion) when relative.
QString repositoryRelativePath(const QString &filePath, const QString &repositoryRoot);

// "@@ -a[,b] +c[,d] @@": absent counts read as 1, counts below 1 as 0. None when the line does not
// begin with "@@" or its ranges do not parse. Numbers beyond 2^31 - 1 do not parse, so line
// arithmetic can never overflow.
std::optional<HunkHeader> parseHunkHeader(const QString &line);

// Classifies each body line by its first character. A line beginning "+++" or "---" is a change
// only while the header still expects lines on that side: past them it is the file header of a
// following diff, so an added "++i;" or a removed "-- note" still counts as a change.
QList<HunkLineKind> classifyHunkBody(const QStringList &bodyLines, const HunkHeader &header);

// Rows of a diff, at most rowLimit of them followed by one truncation row when lines were left out.
// Never fails: unparsable hunk headers and unknown lines are skipped.
ParsedUnifiedDiff parseUnifiedDiffLines(const QString &diffText, qsizetype rowLimit);

// Builds the patch of every block of consecutive changed lines of one hunk that begins before body
// index blocksBefore into patchesByID under "h<hunk number>-<first body index>" and returns the
// patch id of each changed body line of those blocks, by body-line index. Linear in the body.
QHash<qsizetype, QString> buildHunkPatches(const QStringList &bodyLines, const QList<HunkLineKind> &kinds,
    const HunkHeader &header, qsizetype hunkNumber, const QStringList &fileHeaderLines,
    QHash<QString, QString> &patchesByID, qsizetype blocksBefore = std::numeric_limits<qsizetype>::max());

// The patch of the block body[blockStart..blockEnd]: the file-header lines, a hunk header
// recomputed for the window and the window's body lines as they are. The window holds up to
// contextSize lines on each side, but no changed line of another block and nothing past the hunk's
// own lines, so the one patch stages the block when applied to the index and reverts it when
// applied in reverse to the working tree. None for an empty body or an empty window.
std::optional<QString> buildBlockPatch(const QStringList &fileHeaderLines, const HunkHeader &header,
    const QStringList &bodyLines, const QList<HunkLineKind> &kinds, qsizetype blockStart, qsizetype blockEnd,
    qsizetype contextSize = 3);

} // namespace UnifiedDiff
