#pragma once

#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace ClaudeCLIService {

// What the search looks at: the user's home folder and the application's environment. The
// functions without a context use the current ones; tests pass their own.
struct LocationContext {
    // The home folder of the current user as the system's user database has it, not $HOME.
    QString homeDirectory;
    QProcessEnvironment environment;

    static LocationContext current();
};

// The first `claude` executable found: the fixed install locations first, then every folder of
// augmentedSearchDirectories(). The path is returned as built (links are not resolved). Looks at
// the file system afresh on every call; callable from any thread.
std::optional<QString> locateClaudeExecutable();
std::optional<QString> locateClaudeExecutable(const LocationContext &context);

// The folders a child's PATH is made of, in order, each an existing folder and each once:
// extraFolders, the application's own PATH, the usual install folders, then the bin folders of
// every nvm and fnm node version (in plain text order of the version names).
QStringList augmentedSearchDirectories(const QStringList &extraFolders);
QStringList augmentedSearchDirectories(const QStringList &extraFolders, const LocationContext &context);

// The complete environment of a child started from `executable`: the application's environment,
// PATH from augmentedSearchDirectories() with the executable's folder first, HOME when it is
// blank, CLAUDE_CONFIG_DIR of the active account, and the overrides last (they win). Nothing
// inherited is ever removed.
QProcessEnvironment childProcessEnvironment(const QString &executable, const QHash<QString, QString> &overrides);
QProcessEnvironment childProcessEnvironment(
    const QString &executable, const QHash<QString, QString> &overrides, const LocationContext &context);

} // namespace ClaudeCLIService
