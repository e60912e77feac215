#pragma once

#include "model/git_records.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>
#include <utility>

// The application's gateway to the `git` and `gh` command lines. No state; every operation blocks
// while its child processes run, so call it off the GUI thread. Each git invocation names the
// repository with "-C <folder>" (only `git init` and `gh` use a working folder) and runs the git
// found on the application's PATH (see GitProcess for the environment it gets).
namespace GitRepositoryService {

struct ErrorType {
    enum class Kind { CommandFailed, GitNotInstalled, NotRepository };
    Kind kind = Kind::CommandFailed;
    QString output; // CommandFailed: what the command printed, or one of this service's sentences

    bool operator==(const ErrorType &) const = default;
};

// The sentence shown to the user: the trimmed output of a failed command, "Git command failed."
// when it printed nothing.
QString userMessage(const ErrorType &error);

// Why a window shows no git data after a failed snapshot: "Current folder is not a Git
// repository." for a folder outside any repository, else the error's own sentence.
QString unavailableReason(const ErrorType &error);

struct CommandResult {
    qint32 exitStatus = 0;
    QString output; // standard output, UTF-8 (invalid bytes replaced)
    QString errorOutput; // standard error

    // Both outputs, trimmed and joined by a line feed: what a failure shows.
    QString message() const;
};

// Runs "git" or "gh" with the arguments. Fails only when the program cannot be started:
// GitNotInstalled for git, "Failed to run <program>." for anything else; another program missing
// from the PATH exits with 127 and "<program>: command not found". A non-zero exit status is not
// an error here; each operation decides what it means.
std::expected<CommandResult, ErrorType> runCommand(const QString &program, const QStringList &arguments,
    const QString &workingFolder = {}, const std::optional<QString> &standardInput = std::nullopt);
std::expected<CommandResult, ErrorType> runGit(const QStringList &arguments);

// The top folder of the working tree that holds `path`.
std::expected<QString, ErrorType> repositoryRoot(const QString &path);

// The non-empty lines of the text, trimmed, in order.
QStringList outputLines(const QString &text);

// The records of `git diff --numstat -z`, in git's order; a binary file ("-") counts 0 and 0 and is
// marked binary, and a rename (with -M, a record whose path is empty and followed by the old and
// the new path) is the new path with the old one as its original.
QList<GitDiffFile> parseNumstat(const QString &text);

// ---- Snapshot of a repository -----------------------------------------------------------------

// A merge that stopped for the user: it is in progress until a commit concludes it, and a commit
// is refused while paths are still unmerged (a commit would take their conflict markers).
struct MergeState {
    bool inProgress = false;
    QStringList unmergedPaths; // relative to the root, in git's order

    bool operator==(const MergeState &) const = default;
};
// Whether a merge is in progress and which paths git still lists as unmerged.
std::expected<MergeState, ErrorType> mergeState(const QString &root);
// "Resolve the conflicts in a.txt, b.txt before committing: a commit now would take their conflict
// markers."
QString unmergedPathsRefusal(const QStringList &unmergedPaths);

// The paths whose changed lines hold conflict markers, by git's own check (`git diff --check`): of
// the working tree against the index (an unmerged path against both sides of its merge), or with
// `staged` of the index against HEAD. Each path once, in git's order.
std::expected<QStringList, ErrorType> pathsWithConflictMarkers(const QString &root, bool staged);
// The paths a `git diff --check` output names for a leftover conflict marker (its other findings,
// such as trailing white space, aside), each once.
QStringList conflictMarkerPaths(const QString &checkOutput);
// "a.txt, b.txt still hold conflict markers: resolve them before committing."
QString conflictMarkersRefusal(const QStringList &paths);
// Whether what a commit would take is free of conflicts: no unmerged path (unmergedPathsRefusal()),
// and no conflict markers in the index, nor with `includingWorkingTree` in the tracked files of the
// working tree, which a stage-all would take in (conflictMarkersRefusal()).
std::expected<void, ErrorType> checkCommittable(const QString &root, bool includingWorkingTree);

struct RepositorySnapshot {
    QString repositoryRoot;
    QString branchName; // "detached" on a detached HEAD
    QList<GitBranch> localBranches; // by name, case-insensitive
    GitChangeSummary stagedSummary; // HEAD against the index
    GitChangeSummary unstagedSummary; // the index against the working tree
    GitPushAvailability pushAvailability;
    bool isGitHubCLIInstalled = false;
    QList<GitCommit> commits; // newest first
    QList<GitDiffFile> diffFiles; // unstaged, then staged, then untracked paths, each once
    MergeState merge;
    // The unstaged changes of the files that are not in conflict: what revert all discards.
    GitChangeSummary revertableSummary;

    bool operator==(const RepositorySnapshot &) const = default;
};

// The current branch, or "detached". In a repository without commits, the branch HEAD names.
std::expected<QString, ErrorType> currentBranchName(const QString &root);
std::expected<QList<GitBranch>, ErrorType> localBranches(const QString &root, const QString &currentBranch);
// Whether and where the branch can be pushed: its upstream's remote, else the branch's configured
// remote, else "origin" or the first remote.
std::expected<GitPushAvailability, ErrorType> pushAvailability(const QString &root, const QString &branch);
// `gh --version` succeeds; a missing gh is simply false.
bool isGitHubCLIInstalled();
// At most `limit` (at least 1) commits, newest first; none in a repository without commits.
std::expected<QList<GitCommit>, ErrorType> recentCommits(const QString &root, int limit);
// Every changed file git reports, whatever its counts: unstaged and staged ones with their line
// counts added (a binary one marked, with 0 and 0), then untracked ones with their lines counted
// as additions. An untracked file without lines to count (empty, binary or not UTF-8 text) counts
// 1, so that it reads as a change; a binary one is marked. An unmerged file is marked in conflict,
// and a file whose working-tree text holds conflict markers is marked so.
std::expected<QList<GitDiffFile>, ErrorType> workingTreeDiffFiles(const QString &root);

// One read of the repository that holds `projectPath`. The first error of any step ends it; a
// missing gh is not an error.
std::expected<RepositorySnapshot, ErrorType> loadSnapshot(const QString &projectPath, int commitLimit);

// ---- Refs of a run ----------------------------------------------------------------------------

// Untracked files larger than this stay out of a working-tree ref: each ref would otherwise copy
// them into the repository's objects (a 50 MB log, twice per run). They are still listed as
// changed; a run's change to them is simply not recorded.
inline constexpr qint64 untrackedRefSizeLimit = 10 * 1024 * 1024;

// A commit of the whole working tree, untracked files included (ignored ones and those above
// untrackedRefSizeLimit not), built in a temporary index so the user's index, stash and files stay
// as they are; HEAD itself when nothing differs from it. None in a repository without commits and
// without files.
std::expected<std::optional<QString>, ErrorType> captureWorkingTreeRef(const QString &projectPath);

// The files that differ between the two refs, in git's order, with their line counts. Empty when a
// ref is blank.
std::expected<QList<GitDiffFile>, ErrorType> diffFilesBetweenRefs(
    const QString &projectPath, const QString &firstRef, const QString &secondRef);

// ---- Diff text of one file ---------------------------------------------------------------------

struct FileDiffSides {
    // The index against the working tree; for an untracked file, nothing against it; for an
    // unmerged file, its own side of the merge (stage 2, else 3) against the working tree, so that
    // the conflict markers and the other side's lines show as added lines.
    QString unstaged;
    QString staged; // HEAD against the index; nothing for an unmerged file
    bool isUntracked = false;
    bool isConflicted = false;
    bool isRenamed = false; // the staged diff is a rename
    bool operator==(const FileDiffSides &) const = default;
};
// The file's two diffs as git printed them, each empty when that side has no change. For a file
// renamed in the index (`originalPath`, its old path), the staged diff is git's rename diff.
std::expected<FileDiffSides, ErrorType> fileDiffSides(
    const QString &root, const QString &filePath, const std::optional<QString> &originalPath = std::nullopt);

// The unstaged diff of the file, then its staged diff (without the line breaks around each, joined
// by a line feed); for an untracked file its diff against nothing; empty when the file has no
// change.
std::expected<QString, ErrorType> fileDiffText(const QString &root, const QString &filePath);

// A diff as a patch file that `git apply` takes: the line breaks around it dropped (spaces kept:
// the last line may be an empty context line, which is one space), ending with one line feed.
// Empty for a diff without content.
QString patchText(const QString &diff);

// The diff of one file between two refs, without the line breaks around it.
std::expected<QString, ErrorType> fileDiffTextBetweenRefs(
    const QString &root, const QString &filePath, const QString &firstRef, const QString &secondRef);

// ---- Changes to the working tree, the index and the branches -----------------------------------

// Applies a block patch to the index only (stage) or in reverse to the working tree only (revert).
std::expected<void, ErrorType> stagePatch(const QString &root, const QString &patch);
std::expected<void, ErrorType> revertPatch(const QString &root, const QString &patch);
// Applies a block patch of the staged diff in reverse to the index only: the change stays in the
// working tree, unstaged.
std::expected<void, ErrorType> unstagePatch(const QString &root, const QString &patch);
// Every change, untracked files included, into the index.
std::expected<void, ErrorType> stageAll(const QString &root);
// Tracked files back to their staged contents; the index and untracked files stay, and so do the
// unmerged files, whose conflicts git keeps in the index for the user (git would refuse the whole
// restore for them). Returns the unmerged paths left as they are.
std::expected<QStringList, ErrorType> restoreWorkingTree(const QString &root);
// The path below the root, as git takes it after "-C <root>"; none for the root itself and for a
// path outside it.
std::optional<QString> pathInRepository(const QString &path, const QString &root);

// What applying the change between two refs did to each path (relative to the root).
struct RefChangeOutcome {
    QStringList applied;
    // The file changed again since, so the change no longer applies to it; the file is left as it is.
    QStringList refused;
    // Ignored files, which no ref holds, so their change is unknown; left as they are.
    QStringList ignored;

    bool operator==(const RefChangeOutcome &) const = default;
};

// Applies each path's change from `firstRef` to `secondRef` (working-tree refs or commits) to its
// working-tree file, or in reverse (`reverse`) to take that change back, and nothing else: a change
// made to the file since stays, and where it overlaps the change so that it no longer applies
// cleanly the file is refused and left whole. A path without a change between the refs is skipped.
// The index is never touched. Fails for a path outside the repository or a ref git cannot read.
std::expected<RefChangeOutcome, ErrorType> applyChangeBetweenRefs(
    const QString &root, const QStringList &paths, const QString &firstRef, const QString &secondRef, bool reverse);
// Commits what is staged. Fails with "Commit message is required." for a blank message, and with
// the refusal of checkCommittable() while a path is unmerged or the index holds conflict markers.
std::expected<void, ErrorType> commit(const QString &root, const QString &message);
// Pushes the current branch, setting its upstream on the first push.
std::expected<void, ErrorType> push(const QString &root);
// Opens the GitHub CLI's pull-request form for the current branch in the browser.
std::expected<void, ErrorType> createPullRequest(const QString &root);
std::expected<void, ErrorType> checkoutCommit(const QString &root, const QString &commitHash);
std::expected<void, ErrorType> switchBranch(const QString &root, const QString &branchName);
// Creates the branch at HEAD and switches to it.
std::expected<void, ErrorType> createBranch(const QString &root, const QString &branchName);
// `git init` in an existing folder; the new repository's root.
std::expected<QString, ErrorType> initializeRepository(const QString &folderPath);

} // namespace GitRepositoryService
