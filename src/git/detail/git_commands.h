#pragma once

#include "git/git_repository_service.h"

#include <QProcessEnvironment>

#include <chrono>

// What the files of GitRepositoryService share: running git in a repository and reading its
// answers.
namespace GitRepositoryService::detail {

// A local git command that has not answered in this time is stuck (a lock, a hook waiting for
// input); a push or the GitHub CLI talks to a server and gets longer.
inline constexpr std::chrono::milliseconds localTimeLimit{ 120000 };
inline constexpr std::chrono::milliseconds remoteTimeLimit{ 600000 };

ErrorType commandFailed(const QString &message);

struct GitCall {
    QStringList arguments; // after "-C <root>"
    std::optional<QString> standardInput = std::nullopt;
    QProcessEnvironment extraEnvironment = {};
    std::chrono::milliseconds timeLimit = localTimeLimit;
};

// `git -C <root> ...`, whatever its exit status.
std::expected<CommandResult, ErrorType> gitIn(const QString &root, const GitCall &call);
// The same, failing with the command's message unless it exits with 0.
std::expected<CommandResult, ErrorType> gitChecked(const QString &root, const GitCall &call);

// The records of a "-z" listing, without the empty piece after the last NUL.
QStringList nulSeparated(const QString &output);

// An argument that git would read as an option. Names and refs that come from the user or from a
// stored record are refused when they look like one, since `checkout -f` (say) would throw away
// the user's changes.
bool looksLikeOption(const QString &argument);

// The diff options every file diff uses: plain text that `git apply` takes back whatever the user's
// configuration says about colours, external diff tools, text conversion and path prefixes.
QStringList patchDiffOptions();

} // namespace GitRepositoryService::detail
