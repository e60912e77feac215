#pragma once

#include "model/git_records.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>
#include <utility>

// The application's gateway to the `git` command line. No state; every operation blocks while its
// git processes run, so call it off the GUI thread. Each invocation names the repository with
// "-C <folder>" and runs the git found on the application's PATH, in the application's environment.
namespace GitRepositoryService {

struct ErrorType {
    enum class Kind { CommandFailed, GitNotInstalled, NotRepository };
    Kind kind = Kind::CommandFailed;
    QString output; // CommandFailed: what git printed

    bool operator==(const ErrorType &) const = default;
};

// "Git command failed." for a failure that printed nothing.
QString userMessage(const ErrorType &error);

struct CommandResult {
    qint32 exitStatus = 0;
    QString output; // standard output and standard error, as git wrote them; empty when not UTF-8
};

// Runs git with the arguments; fails only when git cannot be started (GitNotInstalled).
std::expected<CommandResult, ErrorType> runGit(const QStringList &arguments);

// The top folder of the working tree that holds `path`.
std::expected<QString, ErrorType> repositoryRoot(const QString &path);

// The non-empty lines of the text, trimmed, in order.
QStringList outputLines(const QString &text);

// "additions<TAB>deletions<TAB>path" lines: path -> (additions, deletions); "-" (binary) counts 0.
QHash<QString, std::pair<qint64, qint64>> parseNumstat(const QString &text);

// A commit of the working tree's tracked changes made by `git stash create` (the stash list and the
// files stay as they are), else HEAD; none in a repository without commits and changes.
std::expected<std::optional<QString>, ErrorType> captureWorkingTreeRef(const QString &projectPath);

// The files that differ between the two refs, in git's order, with their line counts. Empty when a
// ref is blank.
std::expected<QList<GitDiffFile>, ErrorType> diffFilesBetweenRefs(
    const QString &projectPath, const QString &firstRef, const QString &secondRef);

} // namespace GitRepositoryService
