#pragma once

#include "git/diff_copied_marks.h"
#include "model/agent_run_change_action.h"
#include "model/agent_run_record.h"
#include "viewmodel/git/run_changes_state.h"

#include <QString>

#include <optional>

class Messages;
class QObject;
class RunDiffController;
class Runs;
class Session;
class SourceControl;
struct Services;

// What the run views do with the files a run changed: each file's diff rows (the rows stored with
// the run, else those of its pre-edit snapshot, else git's between the run's refs or the file's
// working-tree diff, held per run and file), copying a file's unified diff to the clipboard with a
// short-lived copied mark (through the window's clipboard), and undoing or redoing all of a run's edits, one at a time
// in the window and never touching the index. The only writer of RunChangesState. Git runs on threads of its own; the
// rest on the GUI thread.
class RunChangesController
{
public:
    RunChangesController(Session &session, const Messages &messages, const Runs &runs, RunDiffController &diffs,
        SourceControl &git, const Services &services, QObject *window);

    const RunChangesState &state() const { return m_state; }

    // Fills the run's diff rows of the file now or later (refs: the run's, none when unknown).
    void loadRunFileDiff(const QString &runID, const QString &path, const std::optional<QString> &baselineRef,
        const std::optional<QString> &finalRef);
    // Copies the file's diff of the run (between its refs, else the working tree's) to the clipboard.
    void copyRunFileDiff(const QString &runID, const QString &path);
    // Undoes or redoes the run's edits; ignored while one runs or nothing can be done.
    void applyRunChangeAction(AgentRunChangeAction action, const QString &runID);
    // The user has read what the run card's last action came to: it goes.
    void dismissNotice(const QString &runID);

    // The most current record of a run (live, else the first shown card of it), by run or record id.
    std::optional<AgentRunRecord> runRecord(const QString &runID) const;

    // A run created a file: its rows are the file's diff rows of the run.
    void adoptCreatedFileDiff(const QString &runID, const QString &path, const QList<GitDiffLine> &rows);
    // The window's runs were torn down: no run's diff rows are held or loading.
    void forgetRunDiffs();
    // Signed out: no run's diff rows, no undo or redo running.
    void resetAfterSignOut();

private:
    std::optional<QList<GitDiffLine>> persistedRunDiffLines(const QString &runID, const QString &path) const;
    void storeRunDiffLines(const QString &key, const QList<GitDiffLine> &lines);
    // On the status line, and in the card of the run (none for a copy without a run).
    void report(const QString &runID, const QString &text, bool isFailure);

    RunChangesState m_state;
    Session &m_session;
    const Messages &m_messages;
    const Runs &m_runs;
    RunDiffController &m_diffs;
    SourceControl &m_git;
    const Services &m_services;
    QObject *m_window;
    DiffCopiedMarks m_copiedMarks;
};
