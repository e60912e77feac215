#pragma once

#include "git/agent_run_change_action.h"
#include "git/git_repository_service.h"
#include "model/agent_run_record.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

// Undo and redo of what one agent run changed in its files. With the run's working-tree refs the
// run's files take their contents from the ref taken before the run (undo) or after it (redo);
// without a usable baseline ref, undo writes back the contents captured before the run's first
// edit of each file and removes the files the run created. Only the working tree changes: the
// index stays as the user left it. One undo or redo runs at a time in a window, and none while a
// stage-all or revert-all runs.
namespace RunChanges {

struct RunChangeError {
    enum class Kind { Git, FileSystem, ContentsNotCaptured };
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
// already has one running, the run has no id, or there is nothing to do (a redo needs the root, the
// final ref and a file; an undo the root and the baseline ref, or else a snapshot).
std::optional<Plan> plan(AgentRunChangeAction action, const AgentRunRecord &record,
    const std::optional<QString> &repositoryRoot, bool bulkActionRunning,
    const QHash<QString, AgentRunChangeAction> &inFlightByRunID);

// "Undoing changes...", "Restoring changes...".
QString progressText(AgentRunChangeAction action);

// Carries out the plan. Blocking; the files change on the calling thread.
std::expected<void, RunChangeError> apply(const Plan &plan);

// The status line once the plan has run: "Changes undone", with ". Redo available." when the run
// has a final ref, "Changes restored", or "Undo failed: " / "Redo failed: " and the error.
QString finishedStatusText(const Plan &plan, const std::expected<void, RunChangeError> &result);

// Writes back each file's captured contents (its folder made again when missing) and removes the
// files that did not exist; stops at the first failure, in path order.
std::expected<void, RunChangeError> restorePreEditSnapshots(const QHash<QString, FileUndoSnapshot> &snapshots);

} // namespace RunChanges
