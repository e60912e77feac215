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

// The records of `git diff --numstat -z` (renames off): path -> (additions, deletions) in git's
// order; a binary file ("-") counts 0 and 0.
QList<std::pair<QString, std::pair<qint64, qint64>>> parseNumstat(const QString &text);

// ---- Snapshot of a repository -----------------------------------------------------------------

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
// Every changed file: unstaged and staged ones with their line counts added, then untracked ones
// with their lines counted as additions (0 for a file that is not UTF-8 text).
std::expected<QList<GitDiffFile>, ErrorType> workingTreeDiffFiles(const QString &root);

// One read of the repository that holds `projectPath`. The first error of any step ends it; a
// missing gh is not an error.
std::expected<RepositorySnapshot, ErrorType> loadSnapshot(const QString &projectPath, int commitLimit);

// ---- Refs of a run ----------------------------------------------------------------------------

// A commit of the whole working tree, untracked files included (ignored ones not), built in a
// temporary index so the user's index, stash and files stay as they are; HEAD itself when nothing
// differs from it. None in a repository without commits and without files.
std::expected<std::optional<QString>, ErrorType> captureWorkingTreeRef(const QString &projectPath);

// The files that differ between the two refs, in git's order, with their line counts. Empty when a
// ref is blank.
std::expected<QList<GitDiffFile>, ErrorType> diffFilesBetweenRefs(
    const QString &projectPath, const QString &firstRef, const QString &secondRef);

// ---- Diff text of one file ---------------------------------------------------------------------

// The unstaged diff of the file, then its staged diff (trimmed, joined by a line feed); for an
// untracked file its diff against nothing; empty when the file has no change.
std::expected<QString, ErrorType> fileDiffText(const QString &root, const QString &filePath);

// The diff of one file between two refs, trimmed.
std::expected<QString, ErrorType> fileDiffTextBetweenRefs(
    const QString &root, const QString &filePath, const QString &firstRef, const QString &secondRef);

// ---- Changes to the working tree, the index and the branches -----------------------------------

// Applies a block patch to the index only (stage) or in reverse to the working tree only (revert).
std::expected<void, ErrorType> stagePatch(const QString &root, const QString &patch);
std::expected<void, ErrorType> revertPatch(const QString &root, const QString &patch);
// Every change, untracked files included, into the index.
std::expected<void, ErrorType> stageAll(const QString &root);
// Tracked files back to their staged contents; the index and untracked files stay.
std::expected<void, ErrorType> restoreWorkingTree(const QString &root);
// The path below the root, as git takes it after "-C <root>"; none for the root itself and for a
// path outside it.
std::optional<QString> pathInRepository(const QString &path, const QString &root);

// Each path's working-tree file as it is in `ref` (a working-tree ref or any commit): rewritten
// when the ref has the file, removed when it has not. An ignored file, which no ref holds, is left
// as it is; those paths (relative to the root) are the result. The index is never touched. Fails
// for a path outside the repository.
std::expected<QStringList, ErrorType> restorePathsFromRef(
    const QString &root, const QStringList &paths, const QString &ref);
// Commits what is staged. Fails with "Commit message is required." for a blank message.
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
