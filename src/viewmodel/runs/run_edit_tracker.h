#pragma once

#include "model/agent_run_record.h"
#include "model/git_diff_line.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>

class Conversation;
struct Run;
struct RunTableState;

// The edit accounting of a run: the file paths its output mentions, the content of a file before
// the run first edits it, and the edited files with their line counts, settled from disk or taken
// from the counts an edit event carries; and, for the run's end and its diffs later, what the
// snapshots say about the files now. GUI thread. The observed paths and snapshots live in the run
// table's file tracking of the run (they outlive the run), the pending and counted paths in the
// run's entry. Part of the Runs feature (runs.h), which builds it over its run table.
class RunEditTracker
{
public:
    RunEditTracker(RunTableState &state, const Conversation &conversation);

    // Adds the absolute paths the text mentions to the run's observed paths (the newest 512 kept).
    void recordObservedFilePaths(const QString &text, const QUuid &runID);

    // A path the agent named, made absolute: as given when it starts with "/" or "~" ("~" expanded),
    // else the newest observed path with the same file name, else under the project folder.
    std::optional<QString> resolveObservedFilePath(
        const QString &path, const QUuid &runID, const std::optional<QString> &projectFolder) const;

    // Keeps the file's current content as the run's snapshot of it, unless it has one.
    void capturePreEditSnapshot(const QString &path, const QUuid &runID);
    // Keeps a snapshot the agent reported, read just before its edit. It replaces one the run took
    // from disk when the edit was announced (the agent may have written the file by then), unless
    // the run already counted an edit of the path (the report is then of a later state) or it
    // carries no content where the run has some.
    void storePreEditSnapshot(const QString &path, const FileUndoSnapshot &snapshot, const Run &run);

    // Settles the run's announced edits that are on disk now: an "Edited <name> +N -M" log line and
    // an edited-file entry for each.
    void recordFileEdit(Run &run, AgentRunRecord &record);

    // An edit that came with its counts: inline diff rows of a created file, the edited-file entry
    // (the first count of a path replaces what the entry held, later ones add up), and with
    // `logLine` the "Edited <name> +N -M" line. A later edit of a file the run created leaves it
    // created: its entry counts the file's lines now, all added, and its rows are those lines. The
    // rows of a created file that the record now stores (empty for any other edit).
    QList<GitDiffLine> recordFileEditDiff(Run &run, AgentRunRecord &record, const QString &path, qint64 additions,
        qint64 deletions, const std::optional<QString> &createdContent, bool logLine);

    // The key under which the run keeps the snapshot of `path`: the path as given, with "~"
    // expanded, made absolute (against the run's project, else the selected thread's) and
    // standardised, resolved through the observed paths, or the one snapshot of that file name.
    std::optional<QString> snapshotKey(
        const QUuid &runID, const QString &path, const QHash<QString, FileUndoSnapshot> &snapshots) const;
    // The rows between the snapshot of the file and the file now; none without a snapshot (or for a
    // run id that is no UUID), empty when nothing changed.
    std::optional<QList<GitDiffLine>> snapshotDiffLines(const QString &runID, const QString &path) const;
    // The snapshot files that differ from disk now, with their counts, sorted by path.
    QList<AgentRunEditedFile> editedFilesFromSnapshots(const QUuid &runID) const;
    // Rows of the files not too large to show inline, by path.
    QHash<QString, QList<GitDiffLine>> snapshotInlineDiffLinesByPath(
        const QUuid &runID, const QList<AgentRunEditedFile> &files) const;
    // The run's snapshots, as the record stores them.
    QHash<QString, FileUndoSnapshot> preEditUndoSnapshots(const QUuid &runID) const;
    // Each of the files that the run created (their snapshots say they did not exist) and that are
    // there now counts its lines now, all added, whatever the run's edits of it counted between.
    void settleCreatedFiles(const QUuid &runID, QList<AgentRunEditedFile> &files) const;

private:
    std::optional<QString> runProjectFolder(const QUuid &runID) const;
    // The text now of a file the run created; none for any other file, or one gone again.
    std::optional<QString> createdFileText(const QUuid &runID, const QString &path) const;

    RunTableState &m_state;
    const Conversation &m_conversation;
};
