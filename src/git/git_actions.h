#pragma once

#include "git/git_repository_service.h"
#include "model/diff/unified_diff.h"
#include "model/git_diff_line.h"
#include "model/git_records.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <expected>
#include <optional>

// The git actions a window offers, as plain steps around GitRepositoryService: what each needs
// before it starts (checked on the GUI thread against the window's git state), the blocking work
// (on a background thread), and what the status line and the caller get afterwards.
//
// Panel actions (stage all, revert all, stage, unstage or revert one change block) report only
// through the status line: the progress text, then a failure's userMessage() of the error or a
// success's doneText(); a success refreshes the git state. Sheet actions return nothing on success and one sentence on
// failure, which the sheet shows; the status line gets a success text or a failure title.
namespace GitActions {

// What the actions read of the window's git state.
struct RepositoryState {
    std::optional<QString> root;
    QString unavailableReason;
    GitPushAvailability pushAvailability;
    bool isGitHubCLIInstalled = false;
};

enum class BulkAction { StageAll, RevertAllUnstaged };
// Stage and revert act on an unstaged block, unstage on a staged one.
enum class LineAction { Stage, Revert, Unstage };

// "Staging all changes...", "Reverting all unstaged changes...".
QString progressText(BulkAction action);
// "Staging change...", "Reverting change...", "Unstaging change...".
QString progressText(LineAction action);
// "Staged all changes", "Reverted all unstaged changes".
QString doneText(BulkAction action);
// "Staged change", "Reverted change", "Unstaged change".
QString doneText(LineAction action);

// What revert all would discard, for the question asked before it: the unstaged changes of the
// tracked files outside conflicts, e.g. "Revert all discards the unstaged changes of 3 files: 12
// lines added and 4 lines removed. This cannot be undone.", naming the files in conflict it leaves
// as they are ("conf.txt is in conflict and stays as it is.").
QString revertAllQuestion(const GitChangeSummary &revertable, const QList<GitDiffFile> &files);
// What to ask before stage all takes in files that still hold conflict markers (which marks their
// conflicts resolved, markers and all); empty when no listed file holds any.
QString stageAllQuestion(const QList<GitDiffFile> &files);
// Reverting the block of an untracked file deletes the file; the question asked first, e.g.
// "Reverting deletes the new file notes.txt with its 12 lines. This cannot be undone."
QString revertWholeFileQuestion(const GitDiffFile &file);

// One file of the working tree as the panel shows it: the rows of its unstaged diff, then those of
// its staged diff, whose row and patch ids begin with stagedPrefix. Staging and reverting take an
// unstaged block, unstaging a staged one. At most `rowLimit` rows and one truncation row. The rows
// of a file in conflict have no block patches: git applies none to an unmerged file. The staged
// blocks of a renamed file change the file under its new name: unstaging one leaves the rename.
inline constexpr QStringView stagedPrefix = u"staged:";
bool isStagedLine(const GitDiffLine &line);
UnifiedDiff::ParsedUnifiedDiff parseWorkingTreeFileDiff(
    const GitRepositoryService::FileDiffSides &sides, qsizetype rowLimit);
// Loads and parses the file's diff. Blocking.
std::expected<UnifiedDiff::ParsedUnifiedDiff, GitRepositoryService::ErrorType> loadWorkingTreeFileDiff(
    const QString &root, const QString &filePath, const std::optional<QString> &originalPath, qsizetype rowLimit);

// Stage all takes every change, untracked files included, into the index; revert all puts tracked
// files back to their staged contents, all but the unmerged ones. Blocking. Returns the sentence
// that says what was done: doneText(), followed for revert all by the files in conflict it left.
std::expected<QString, GitRepositoryService::ErrorType> run(BulkAction action, const QString &root);

// "stage|<file path>|<line id>" or "revert|...": the file path exactly as the caller gave it.
QString lineActionKey(LineAction action, const QString &filePath, const QString &lineID);
// Either action of the row is running.
bool isLineActionInFlight(const QSet<QString> &inFlightKeys, const QString &filePath, const GitDiffLine &line);

struct LineActionTask {
    LineAction action = LineAction::Stage;
    QString root;
    QString key; // in flight from the start until the result is applied
    QString patch;
};

// The task of staging, reverting or unstaging the change block of one row; none when there is
// nothing to do: no repository, a row without a block patch, a file whose patches are not loaded,
// a staged row to stage or revert, an unstaged row to unstage, or the same action on the same row
// still running.
std::optional<LineActionTask> prepareLineAction(LineAction action, const RepositoryState &state,
    const QHash<QString, QHash<QString, QString>> &patchesByFile, const QSet<QString> &inFlightKeys,
    const QString &filePath, const GitDiffLine &line);
// Applies the block patch to the index (stage), in reverse to the working tree (revert) or in
// reverse to the index (unstage). Blocking.
std::expected<void, GitRepositoryService::ErrorType> run(const LineActionTask &task);

// The folder a new repository goes into: the first of the candidates that, trimmed, is neither
// empty nor "/".
std::optional<QString> gitTargetFolderPath(const std::optional<QString> &selectedThreadProjectPath,
    const std::optional<QString> &activeFolderProjectPath, const std::optional<QString> &firstFolderProjectPath);
bool canPushGitBranch(const RepositoryState &state);
QString pullRequestUnavailableReason(const RepositoryState &state);

enum class SheetAction {
    InitializeRepository,
    SwitchBranch,
    CreateBranch,
    Commit,
    Push,
    CreatePullRequest,
    CheckoutCommit
};

struct SheetRequest {
    SheetAction action = SheetAction::Push;
    QString text; // the branch name, commit message or commit hash; untrimmed
    bool stageAll = false; // Commit: stage every change first
    std::optional<QString> targetFolder; // InitializeRepository: gitTargetFolderPath
};

struct SheetTask {
    SheetAction action = SheetAction::Push;
    QString path; // the repository root, or the folder to initialise
    QString text; // trimmed
    bool stageAll = false;
    QString progressText;
};

// The task, or why it does not start: the sentence to hand back to the sheet at once (the status
// line stays as it is), or none for an initialisation where a repository already exists.
std::expected<SheetTask, std::optional<QString>> prepareSheetAction(
    const SheetRequest &request, const RepositoryState &state);

struct SheetOutcome {
    QString statusText; // the success text or the failure title
    std::optional<QString> message; // the failure's sentence for the sheet; none on success
    bool refreshesGitState = false;
    bool reloadsSessions = false; // after the git refresh
};

// Runs the task to its end and says what to show. Blocking.
SheetOutcome runSheetAction(const SheetTask &task);

} // namespace GitActions
