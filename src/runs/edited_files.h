#pragma once

#include "model/agent_run_record.h"
#include "model/git_diff_line.h"
#include "runs/detail/line_diff.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

// Line counts of a run's edits: how many lines changed between two versions of a file, the files a
// run changed judged from their pre-edit snapshots, and the inline diff rows kept in a run record.
// Pure functions on the caller's thread; currentEditedFiles reads the files.
namespace EditedFiles {

// The files of pre-edit snapshots (path -> content before the edit) that differ from what is on
// disk now, with their counts, sorted by path.
QList<AgentRunEditedFile> editedFilesFromSnapshots(const QHash<QString, FileUndoSnapshot> &snapshots);

// The same for the run's pre-edit snapshots.
QList<AgentRunEditedFile> currentEditedFiles(const AgentRunRecord &record);

// The inline diff rows of an edit: the line difference of the two versions (an absent text has no
// lines) with unchanged stretches folded to three lines of context, numbered by numberedDiffLines.
// No rows when nothing changed or the maximum is not positive. Callers pass 1200.
QList<GitDiffLine> inlineDiffLines(
    const std::optional<QString> &before, const std::optional<QString> &after, qsizetype maxRows);

// The first maxRows rows with ids "0", "1", …, and when rows remain one "truncated-<maxRows>" row that
// counts them.
QList<GitDiffLine> numberedDiffLines(const QList<InlineDiffRow> &rows, qsizetype maxRows);

// The stored inline diff of a path: by the path as given, with "~" expanded, as a clean absolute
// path, or else by its file name when exactly one stored path has that name.
std::optional<QList<GitDiffLine>> persistedInlineDiffLines(const QString &path, const AgentRunRecord &record);

// Keeps the inline diff of one file in the record, unless a non-empty one is stored for the path.
void storeInlineDiffLines(AgentRunRecord &record, const QString &path, const QList<GitDiffLine> &lines);

// Whether a working-tree path is one of the edited paths (lower-cased paths or file names): by the
// whole path, its file name, or a tail of it that starts after a "/".
bool pathMatchesEditedPaths(const QString &path, const QSet<QString> &lowercasedPaths);

// Whether a new list of edited files should replace the record's: when the record has none, when the
// new one counts more changed lines, or when neither counts lines and the new one has more files.
bool shouldReplaceEditedFiles(
    const QList<AgentRunEditedFile> &current, qint64 newFileCount, qint64 newAdditions, qint64 newDeletions);

} // namespace EditedFiles
