#include "accounts/account_folders.h"

#include "accounts/agent_cli_identity.h"
#include "accounts/detail/folder_entries.h"
#include "platform/app_paths.h"
#include "platform/private_files.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString userMessage(const AccountFolderProblem &problem)
{
    using Kind = AccountFolderProblem::Kind;
    switch (problem.kind) {
    case Kind::NotAnAccountFolder:
        return u"%1 is not an account folder of Corvane, so it was left alone."_s.arg(problem.path);
    case Kind::CannotCreate:
        return u"Could not create the folder %1."_s.arg(problem.path);
    case Kind::CannotList:
        return u"Could not read the folder %1."_s.arg(problem.path);
    case Kind::NameTaken:
        return u"%1 already exists in the shared history, so the account's history was left where it is."_s.arg(
            problem.path);
    case Kind::NotAFolder:
        return u"%1 is a file where the account's history should be, so it was left alone."_s.arg(problem.path);
    case Kind::CannotMove:
        return u"Could not move %1 into the shared history, so the account's history was left where it is."_s.arg(
            problem.path);
    case Kind::CannotRemove:
        return u"Could not remove %1."_s.arg(problem.path);
    case Kind::CannotLink:
        return u"Could not link %1 to the shared history."_s.arg(problem.path);
    }
    return {};
}

namespace AccountFolders {

namespace {

using Type = FolderEntries::Type;

QString configuredFolder(const char *variable, const QString &fallbackName)
{
    const QString configured = qEnvironmentVariable(variable);
    if (!configured.trimmed().isEmpty())
        return configured;
    return QDir::homePath() + u'/' + fallbackName;
}

// The names a linked folder never shares: the account's own login and state.
QStringList ownEntries(AccountProvider provider)
{
    switch (provider) {
    case AccountProvider::Claude:
        return { u".credentials.json"_s, u".claude.json"_s };
    case AccountProvider::Codex:
        return { u"auth.json"_s };
    }
    return {};
}

// The account's folder when it is safe to work in: not a link, and (when it exists) really inside
// the accounts folder, whatever links its parents may be.
FolderResult<QString> accountFolderToWorkIn(const ProviderAccount &account)
{
    const std::optional<QString> folder = accountConfigDirectory(account);
    if (!folder)
        return std::unexpected(AccountFolderProblem{ AccountFolderProblem::Kind::NotAnAccountFolder, account.id });
    const Type type = FolderEntries::typeOf(*folder);
    if (type == Type::Missing)
        return *folder;
    const QString root = QFileInfo(accountsDirectory()).canonicalFilePath();
    const QString real = QFileInfo(*folder).canonicalFilePath();
    if (type != Type::Folder || root.isEmpty() || !real.startsWith(root + u'/'))
        return std::unexpected(AccountFolderProblem{ AccountFolderProblem::Kind::NotAnAccountFolder, *folder });
    return *folder;
}

struct Move {
    QString from;
    QString to;
};

// Every move the merge needs, or the first entry that stands in its way. Touches nothing.
FolderResult<> planMerge(const QString &source, const QString &destination, QList<Move> &moves)
{
    const std::optional<QStringList> names = FolderEntries::list(source);
    if (!names)
        return std::unexpected(AccountFolderProblem{ AccountFolderProblem::Kind::CannotList, source });
    for (const QString &name : *names) {
        const QString from = source + u'/' + name;
        const QString to = destination + u'/' + name;
        const Type existing = FolderEntries::typeOf(to);
        if (existing == Type::Missing) {
            moves.append({ from, to });
            continue;
        }
        if (existing != Type::Folder || FolderEntries::typeOf(from) != Type::Folder)
            return std::unexpected(AccountFolderProblem{ AccountFolderProblem::Kind::NameTaken, to });
        if (auto inner = planMerge(from, to, moves); !inner)
            return inner;
    }
    return {};
}

} // namespace

QString accountsDirectory()
{
    return AppPaths::dataPath(u"Accounts"_s);
}

std::optional<QString> accountConfigDirectory(const ProviderAccount &account)
{
    if (account.isPrimary())
        return std::nullopt;
    return accountsDirectory() + u'/' + rawValue(account.provider) + u'/' + account.id;
}

QString defaultConfigDirectory(AccountProvider provider)
{
    switch (provider) {
    case AccountProvider::Claude:
        return configuredFolder("CLAUDE_CONFIG_DIR", u".claude"_s);
    case AccountProvider::Codex:
        return configuredFolder("CODEX_HOME", u".codex"_s);
    }
    return {};
}

QString claudeConfigFilePath(const std::optional<QString> &configDirectory)
{
    if (configDirectory)
        return *configDirectory + u"/.claude.json"_s;
    // The CLI keeps it inside the folder CLAUDE_CONFIG_DIR names, else in the home folder (beside
    // ~/.claude, not in it).
    const QString configured = qEnvironmentVariable("CLAUDE_CONFIG_DIR");
    return (configured.trimmed().isEmpty() ? QDir::homePath() : configured) + u"/.claude.json"_s;
}

QString historyEntryName(AccountProvider provider)
{
    return provider == AccountProvider::Claude ? u"projects"_s : u"sessions"_s;
}

FolderResult<> prepareAccountDirectory(const ProviderAccount &account)
{
    if (account.isPrimary())
        return {};
    const FolderResult<QString> folder = accountFolderToWorkIn(account);
    if (!folder)
        return std::unexpected(folder.error());
    if (!PrivateFiles::makeFolder(*folder))
        return std::unexpected(AccountFolderProblem{ AccountFolderProblem::Kind::CannotCreate, *folder });

    FolderResult<> result = linkSharedHistory(account);
    const QString defaults = defaultConfigDirectory(account.provider);
    const QStringList skipped = ownEntries(account.provider);
    for (const QString &name : FolderEntries::list(defaults).value_or(QStringList())) {
        const QString link = *folder + u'/' + name;
        if (skipped.contains(name) || FolderEntries::typeOf(link) != Type::Missing)
            continue;
        if (!FolderEntries::makeLink(defaults + u'/' + name, link) && result)
            result = std::unexpected(AccountFolderProblem{ AccountFolderProblem::Kind::CannotLink, link });
    }
    if (account.provider == AccountProvider::Claude)
        AgentCliIdentity::seedClaudeConfigFile(*folder);
    return result;
}

FolderResult<> linkSharedHistory(const ProviderAccount &account)
{
    if (account.isPrimary())
        return {};
    const FolderResult<QString> folder = accountFolderToWorkIn(account);
    if (!folder)
        return std::unexpected(folder.error());
    const QString entry = historyEntryName(account.provider);
    return ensureHistoryLink(*folder + u'/' + entry, defaultConfigDirectory(account.provider) + u'/' + entry);
}

FolderResult<> ensureHistoryLink(const QString &link, const QString &target)
{
    if (!QDir().mkpath(target))
        return std::unexpected(AccountFolderProblem{ AccountFolderProblem::Kind::CannotCreate, target });
    switch (FolderEntries::typeOf(link)) {
    case Type::Link:
        return {};
    case Type::Other:
        return std::unexpected(AccountFolderProblem{ AccountFolderProblem::Kind::NotAFolder, link });
    case Type::Folder:
        if (auto merged = mergeDirectoryContents(link, target); !merged)
            return merged;
        // Only folders are left; anything else stops the removal where it stands.
        if (!FolderEntries::removeEmptyTree(link))
            return std::unexpected(AccountFolderProblem{ AccountFolderProblem::Kind::CannotRemove, link });
        break;
    case Type::Missing:
        break;
    }
    if (!FolderEntries::makeLink(target, link))
        return std::unexpected(AccountFolderProblem{ AccountFolderProblem::Kind::CannotLink, link });
    return {};
}

FolderResult<> mergeDirectoryContents(const QString &source, const QString &destination)
{
    QList<Move> moves;
    if (auto planned = planMerge(source, destination, moves); !planned)
        return planned;
    for (qsizetype done = 0; done < moves.size(); ++done) {
        if (FolderEntries::moveWithoutReplacing(moves[done].from, moves[done].to))
            continue;
        for (qsizetype back = done - 1; back >= 0; --back)
            FolderEntries::moveWithoutReplacing(moves[back].to, moves[back].from);
        return std::unexpected(AccountFolderProblem{ AccountFolderProblem::Kind::CannotMove, moves[done].from });
    }
    return {};
}

FolderResult<> removeAccountFiles(const ProviderAccount &account)
{
    if (account.isPrimary())
        return {};
    const FolderResult<QString> folder = accountFolderToWorkIn(account);
    if (!folder)
        return std::unexpected(folder.error());
    if (FolderEntries::typeOf(*folder) == Type::Missing)
        return {};
    if (auto linked = linkSharedHistory(account); !linked)
        return linked;

    // The history is a link now: removing links first leaves nothing in the folder that leads out
    // of it, so the removal below deletes only the account's own files.
    const std::optional<QStringList> names = FolderEntries::list(*folder);
    if (!names)
        return std::unexpected(AccountFolderProblem{ AccountFolderProblem::Kind::CannotList, *folder });
    for (const QString &name : *names) {
        const QString path = *folder + u'/' + name;
        if (FolderEntries::typeOf(path) == Type::Link && !QFile::remove(path))
            return std::unexpected(AccountFolderProblem{ AccountFolderProblem::Kind::CannotRemove, path });
    }
    if (!QDir(*folder).removeRecursively())
        return std::unexpected(AccountFolderProblem{ AccountFolderProblem::Kind::CannotRemove, *folder });
    return {};
}

} // namespace AccountFolders
