#pragma once

#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// Where an agent's CLI is looked for and the environment its child runs with, the same for `claude`
// and `codex`; each CLI adds its own variables (its configuration folder) as a parameter. Looks at
// the file system afresh on every call; callable from any thread.
namespace AgentCLIEnvironment {

// What the search looks at: the user's home folder and the application's environment. The
// functions without a context use the current ones; tests pass their own.
struct LocationContext {
    // The home folder of the current user as the system's user database has it, not $HOME.
    QString homeDirectory;
    QProcessEnvironment environment;

    static LocationContext current();
};

// Whether the path names a regular file this process may execute.
bool isExecutableFile(const QString &path);

// The folders a child's PATH is made of, in order, each an existing folder and each once:
// extraFolders, the application's own PATH, the usual install folders, then the bin folders of
// every nvm and fnm node version (in plain text order of the version names).
QStringList searchDirectories(const QStringList &extraFolders, const LocationContext &context);

// The agent a child runs, whose credentials alone it gets.
enum class ChildAgent { Claude, Codex };

// Whether the variable holds a credential of the other agent than `agent`: for a Codex child the
// Anthropic ones (ANTHROPIC_*, CLAUDE_CODE_OAUTH_TOKEN), for a Claude child the OpenAI ones
// (OPENAI_*) and Codex keys (CODEX_*KEY*, CODEX_*TOKEN*).
bool isForeignCredential(const QString &name, ChildAgent agent);

// The complete environment of a child started from `executable`: the application's environment,
// PATH from searchDirectories() with the executable's folder first, HOME when it is blank, then the
// CLI's own variables (the active account's folder), and the overrides last (they win). A child of
// `agent` gets no inherited credential of the other agent (isForeignCredential), unless its own
// configuration names the variable (Codex's config.toml, Claude's settings.json, in the folder the
// child's environment gives it); nothing else inherited is removed.
QProcessEnvironment childEnvironment(const QString &executable, const QHash<QString, QString> &cliVariables,
    const QHash<QString, QString> &overrides, const LocationContext &context,
    std::optional<ChildAgent> agent = std::nullopt);

// The environment of a CLI's login in the user's terminal: the application's environment with the
// PATH a child of `executable` gets (so a launcher script finds the node beside it); the folder of
// the account to sign in to is set by the login script alone.
QProcessEnvironment terminalEnvironment(const QString &executable, const LocationContext &context);

} // namespace AgentCLIEnvironment
