#pragma once

#include "model/git_diff_line.h"
#include "model/permission_edit_preview.h"
#include "runs/detail/line_diff.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One file section of an apply_patch envelope while it is read.
struct PermissionPatchAccumulator {
    QString originalPath; // the path the section header names
    QString path; // the same, or the destination of a move
    PermissionEditPreviewChangeKind kind = PermissionEditPreviewChangeKind::Edited;
    qint64 additions = 0;
    qint64 deletions = 0;
    QStringList bodyLines; // the section's hunk lines in order, exactly as written
    bool operator==(const PermissionPatchAccumulator &) const = default;
};

// One proposed edit of an Edit- or Write-style tool call, as the permission request handling reads
// it from the tool's input.
struct PermissionStructuredEditCandidate {
    QString displayPath;
    QString resolvedPath; // absolute and standardised
    std::optional<QString> oldText;
    std::optional<QString> replacementText;
    std::optional<QString> contentText;
    std::optional<qint64> insertLine; // 1-based
    bool shouldAppend = false;
    bool isDelete = false;
    QString requestedToolName; // trimmed and lower-cased
    bool operator==(const PermissionStructuredEditCandidate &) const = default;
};

// What a permission request card shows of the files an agent asks to change: the change kind,
// line counts and a short inline diff per file, at most 220 rows each. Pure; callable from any
// thread.
namespace PermissionEditPreviews {

inline constexpr qsizetype previewRowLimit = 220;
inline constexpr qsizetype previewContextLines = 3;

// The files of an apply_patch envelope ("*** Update File:", "*** Add File:", "*** Delete File:"
// sections, "*** Move to:" renames); none when no section names a file.
std::optional<PermissionEditPreview> parseApplyPatch(const QString &patchText);

std::optional<PermissionEditPreviewFile> permissionEditPreviewFile(const PermissionPatchAccumulator &section);

// The section as git-style unified diff text (header lines and body, no final line feed), with a
// hunk header made up from the counts where the body has none; none without a path, or for an
// added file without body lines.
std::optional<QString> unifiedDiffText(const PermissionPatchAccumulator &section);

// Rows straight from body lines, without line numbers, for bodies whose hunk headers carry no line
// ranges; a truncation row counts the body lines that gave no row.
QList<GitDiffLine> fallbackDiffLines(const QStringList &bodyLines, qsizetype rowLimit);

// Equal signatures describe the same edit.
QString structuredEditSignature(const PermissionStructuredEditCandidate &candidate);

// The file's text after the edit, or none when the edit cannot be applied to it (its old text is
// not there, or it says nothing usable).
std::optional<QString> proposedFileText(const PermissionStructuredEditCandidate &candidate, const QString &currentText);

// `text`'s lines inserted before line `line` (1-based) of `base`, or at the end past its last line.
QString insertingLines(const QString &text, const QString &base, qint64 line);

// Inline rows of the change from the current to the proposed text: three lines of context around
// each change, at most 220 rows and a truncation row.
QList<GitDiffLine> permissionInlineDiffLines(const QString &currentText, const QString &proposedText);

// The first `rowLimit` rows with their list ids, and a truncation row for the rest.
QList<GitDiffLine> permissionInlineRows(const QList<InlineDiffRow> &rows, qsizetype rowLimit);

} // namespace PermissionEditPreviews
