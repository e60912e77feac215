#pragma once

#include "accounts/provider_account.h"

#include <QString>

#include <expected>
#include <optional>

// Why a folder operation on an account stopped. Whatever stopped it, nothing was deleted and no
// file was overwritten.
struct AccountFolderProblem {
    enum class Kind {
        NotAnAccountFolder, // the path is a link, or lies outside the accounts folder
        CannotCreate,
        CannotList,
        NameTaken, // an entry of the same name already exists in the shared history
        NotAFolder, // the history entry is a file, not a folder or a link
        CannotMove,
        CannotRemove,
        CannotLink,
    };
    Kind kind = Kind::CannotCreate;
    QString path; // the entry the operation stopped at

    bool operator==(const AccountFolderProblem &) const = default;
};

// One sentence for the user, naming the path.
QString userMessage(const AccountFolderProblem &problem);

template <typename T = void> using FolderResult = std::expected<T, AccountFolderProblem>;

// The configuration folders of extra accounts. Each extra account has a folder of its own under the
// application's data folder that holds the account's login and links everything else (the
// conversation history first of all) to the CLI's default folder, so every account sees the same
// history and settings. Primary accounts use the default folder and have no folder here.
//
// Every routine tests entries without following links, never writes through a link, never
// overwrites an entry and never deletes anything reached through a link. They block on the file
// system; call them off the GUI thread.
namespace AccountFolders {

// <data folder>/Accounts. Nothing is created.
QString accountsDirectory();
// <accounts folder>/<provider>/<id> for an extra account; absent for a primary account. Nothing is
// created.
std::optional<QString> accountConfigDirectory(const ProviderAccount &account);

// The CLI's default configuration folder: the folder the application's own CLAUDE_CONFIG_DIR or
// CODEX_HOME names, else ~/.claude or ~/.codex.
QString defaultConfigDirectory(AccountProvider provider);
// The Claude CLI's state file for a configuration folder: <folder>/.claude.json, or for the
// default configuration $CLAUDE_CONFIG_DIR/.claude.json when that is set, else ~/.claude.json.
QString claudeConfigFilePath(const std::optional<QString> &configDirectory);
// The entry that holds the conversation history: "projects" for Claude, "sessions" for Codex.
QString historyEntryName(AccountProvider provider);

// Creates an extra account's folder (private to the user), links its history, links every other
// entry of the default folder that the account has no entry of its own for (the login files
// excepted), and for Claude seeds the account's .claude.json. Running it again changes nothing.
// The error is the first step that failed; later steps still ran.
FolderResult<> prepareAccountDirectory(const ProviderAccount &account);

// Makes the account's history entry a link to the shared history (nothing to do for a primary
// account).
FolderResult<> linkSharedHistory(const ProviderAccount &account);

// Makes `link` a link to `target` (which is created when missing). A link already there is kept
// whatever it points to; a real folder is merged into the target first and replaced by the link
// only when the merge was complete; a file stops it.
FolderResult<> ensureHistoryLink(const QString &link, const QString &target);

// Moves every entry of `source` into `destination`, folding folders that exist on both sides
// together. All or nothing: when an entry of the same name exists in the destination (other than a
// folder on both sides) or a move fails, nothing is moved (what was already moved is moved back)
// and the error names the entry.
FolderResult<> mergeDirectoryContents(const QString &source, const QString &destination);

// Deletes an extra account's folder: the history is folded into the shared history first, then
// the links are removed (never what they point to), then the folder with the account's own login.
// When the history cannot be folded in, nothing is deleted and the error says why.
FolderResult<> removeAccountFiles(const ProviderAccount &account);

} // namespace AccountFolders
