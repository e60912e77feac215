#pragma once

#include "model/git_diff_line.h"
#include "storage/detail/transcript_records.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <simdjson.h>

// The file an editing tool changed, read back from the tool-result record of a Claude Code
// transcript: its absolute path, the lines added and deleted and the inline diff rows. Pure: paths
// are normalised as text and nothing touches the file system.
namespace ClaudeStorageService {

struct ExtractedFileEdit {
    QString path; // absolute, standardised
    qint64 additions = 0;
    qint64 deletions = 0;
    QList<GitDiffLine> diffLines; // may be empty

    bool operator==(const ExtractedFileEdit &) const = default;
};

// Diffs built from structured patches keep at most this many rows.
inline constexpr qsizetype structuredPatchRowLimit = 220;

// The edit a tool result records. The result of an editing tool is read from its "toolUseResult"
// object or, failing that, from the tool call's path and the result text; any other tool's result
// needs a "toolUseResult" object that names the file itself and holds a patch or the file's texts
// (neither the path in its call nor the words of its output are taken for a report of an edit).
// Relative paths resolve against projectPath.
std::optional<ExtractedFileEdit> editedFileFromToolResult(const QJsonObject &record, const QString &resultText,
    const std::optional<ParsedToolUse> &toolUse, const QString &projectPath);
// The same with the record's "toolUseResult" object (absent when it has none).
std::optional<ExtractedFileEdit> editedFileFromToolResult(const std::optional<QJsonObject> &toolUseResult,
    const QString &resultText, const std::optional<ParsedToolUse> &toolUse, const QString &projectPath);
// The edit of a "toolUseResult" object that names the file itself and holds a patch or the file's
// texts showing a change. editedFileFromToolResult gives that same edit for such an object, whatever
// the call and the result text; absent for any other object.
std::optional<ExtractedFileEdit> editNamedByToolResult(
    const std::optional<QJsonObject> &toolUseResult, const QString &projectPath);
// The same over the object as simdjson decoded it, read in place.
std::optional<ExtractedFileEdit> editNamedByToolResult(
    simdjson::dom::element toolUseResult, const QString &projectPath);

// An absolute path standardised ("." and ".." resolved, separators collapsed, links not followed).
// A relative path is a path inside the folder, so "src/a.txt" under /w/app is /w/app/src/a.txt;
// absent when the path is blank, or relative with a blank folder.
std::optional<QString> resolvedEditPath(const QString &path, const QString &folder);

// The hunk objects of a "toolUseResult" ("structuredPatch", else "structured_patch").
std::optional<QList<QJsonObject>> structuredPatchHunks(const std::optional<QJsonObject> &toolUseResult);

// A unified diff of the hunks, with "/dev/null" on the side a creation or deletion lacks.
std::optional<QString> unifiedDiffText(
    const QString &path, const QList<QJsonObject> &hunks, const std::optional<QJsonObject> &toolUseResult);

// Rows of a whole-file creation (only the new text) or deletion (only the old text); none otherwise.
QList<GitDiffLine> simpleDiffLines(const std::optional<QString> &oldText, const std::optional<QString> &newText);

} // namespace ClaudeStorageService
