#pragma once

#include "git/git_repository_service.h"
#include "model/agent_run_change_action.h"
#include "model/agent_run_record.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

// Undo and redo of what one agent run changed in its files. With the run's working-tree refs from
// before and after the run, undo takes the run's own change of each file back and redo makes it
// again; whatever else changed in a file since stays. A file that changed since so that the run's
// change no longer applies to it is refused and left as it is, never replaced by its contents from
// before the run. Without both refs, undo writes back the contents captured before the run's first
// edit of each file and removes the files the run created. Only the working tree changes: the
// index stays as the user left it. One undo or redo runs at a time in a window, and none while a
// stage-all or revert-all runs.
namespace RunChanges {

struct RunChangeError {
    enum class Kind { Git, FileSystem, ContentsNotCaptured, ChangedSince };
    Kind kind = Kind::Git;
    QString description; // the sentence shown after "Undo failed: " or "Redo failed: "

    bool operator==(const RunChangeError &) const = default;
};

struct Plan {
    AgentRunChangeAction action = AgentRunChangeAction::Undo;
    QString runID;
    std::optional<QString> root; // trimmed
    std::optional<QString> baselineRef; // trimmed
    std::optional<QString> finalRef; // trimmed
    // The run's edited files; without those, the files it holds pre-edit snapshots of.
    QStringList paths;
    QHash<QString, FileUndoSnapshot> snapshots;
};

// What an undo or redo of the record (its most current copy) would do; none when it cannot start:
// a stage-all, revert-all, undo or redo of the window is running (`bulkActionRunning`), this run
// already has one running, the run has no id, or there is nothing to do (a redo needs the root, both
// refs and a file; an undo the root and both refs, or else a snapshot).
std::optional<Plan> plan(AgentRunChangeAction action, const AgentRunRecord &record,
    const std::optional<QString> &repositoryRoot, bool bulkActionRunning,
    const QHash<QString, AgentRunChangeAction> &inFlightByRunID);

// "Undoing changes...", "Restoring changes...".
QString progressText(AgentRunChangeAction action);

struct Applied {
    // The files (relative to the root) that changed since, so that the run's change no longer
    // applies to them: left as they are.
    QStringList refused;

    bool operator==(const Applied &) const = default;
};

// Carries out the plan. Blocking; the files change on the calling thread. Fails with ChangedSince
// when every file the run changed was refused, so nothing was done.
std::expected<Applied, RunChangeError> apply(const Plan &plan);

// The status line once the plan has run: "Changes undone", with ". Redo available." when the run
// has a final ref, "Changes restored", either followed by the files left as they are, or "Undo
// failed: " / "Redo failed: " and the error.
QString finishedStatusText(const Plan &plan, const std::expected<Applied, RunChangeError> &result);

// Writes back each file's captured contents (its folder made again when missing) and removes the
// files that did not exist; stops at the first failure, in path order.
std::expected<void, RunChangeError> restorePreEditSnapshots(const QHash<QString, FileUndoSnapshot> &snapshots);

} // namespace RunChanges
