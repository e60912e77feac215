#include "git/detail/git_commands.h"
#include "git/diff/unified_diff.h"
#include "git/git_repository_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace GitRepositoryService {

using detail::commandFailed;
using detail::gitChecked;
using detail::gitIn;

namespace {

std::expected<void, ErrorType> done(const std::expected<CommandResult, ErrorType> &result)
{
    if (!result)
        return std::unexpected(result.error());
    return {};
}

std::expected<void, ErrorType> applyPatch(const QString &root, const QString &patch, const QString &mode)
{
    return done(gitChecked(root, { { u"apply"_s, mode, u"--whitespace=nowarn"_s, u"-"_s }, patch }));
}

QString joinedWithNul(const QStringList &paths)
{
    QString text;
    for (const QString &path : paths) {
        text += path;
        text += QChar(0);
    }
    return text;
}

} // namespace

std::optional<QString> pathInRepository(const QString &path, const QString &root)
{
    const QString relative = UnifiedDiff::repositoryRelativePath(path, root);
    if (relative.isEmpty() || relative == "."_L1 || relative.startsWith(u'/') || relative == ".."_L1
        || relative.startsWith("../"_L1))
        return std::nullopt;
    return relative;
}

std::expected<QString, ErrorType> fileDiffText(const QString &root, const QString &filePath)
{
    const QString relative = UnifiedDiff::repositoryRelativePath(filePath, root);
    QStringList parts;
    for (const QStringList &side : { QStringList(), QStringList{ u"--cached"_s } }) {
        const auto diff = gitChecked(
            root, { QStringList{ u"diff"_s } + side + detail::patchDiffOptions() + QStringList{ u"--"_s, relative } });
        if (!diff)
            return std::unexpected(diff.error());
        if (const QString text = diff->output.trimmed(); !text.isEmpty())
            parts.append(text);
    }
    if (!parts.isEmpty())
        return parts.join(u'\n');

    const auto untracked
        = gitIn(root, { { u"ls-files"_s, u"--others"_s, u"--exclude-standard"_s, u"-z"_s, u"--"_s, relative } });
    if (!untracked || untracked->exitStatus != 0 || detail::nulSeparated(untracked->output).isEmpty())
        return QString();
    const auto created = gitIn(root,
        { QStringList{ u"diff"_s, u"--no-index"_s } + detail::patchDiffOptions()
            + QStringList{ u"--"_s, u"/dev/null"_s, relative } });
    if (!created)
        return std::unexpected(created.error());
    if (created->exitStatus != 0 && created->exitStatus != 1)
        return std::unexpected(commandFailed(created->message()));
    return created->output;
}

std::expected<QString, ErrorType> fileDiffTextBetweenRefs(
    const QString &root, const QString &filePath, const QString &firstRef, const QString &secondRef)
{
    const auto diff = gitChecked(root,
        { QStringList{ u"diff"_s } + detail::patchDiffOptions()
            + QStringList{ u"--end-of-options"_s, firstRef, secondRef, u"--"_s,
                UnifiedDiff::repositoryRelativePath(filePath, root) } });
    if (!diff)
        return std::unexpected(diff.error());
    return diff->output.trimmed();
}

std::expected<void, ErrorType> stagePatch(const QString &root, const QString &patch)
{
    return applyPatch(root, patch, u"--cached"_s);
}

std::expected<void, ErrorType> revertPatch(const QString &root, const QString &patch)
{
    return applyPatch(root, patch, u"-R"_s);
}

std::expected<void, ErrorType> stageAll(const QString &root)
{
    return done(gitChecked(root, { { u"add"_s, u"-A"_s } }));
}

std::expected<void, ErrorType> restoreWorkingTree(const QString &root)
{
    return done(gitChecked(root, { { u"restore"_s, u"--worktree"_s, u"--"_s, u"."_s } }));
}

std::expected<QStringList, ErrorType> restorePathsFromRef(
    const QString &root, const QStringList &paths, const QString &ref)
{
    if (paths.isEmpty())
        return QStringList();
    if (ref.trimmed().isEmpty() || detail::looksLikeOption(ref))
        return std::unexpected(commandFailed(u"Not a valid revision: %1"_s.arg(ref)));

    QStringList relativePaths;
    QSet<QString> seen;
    for (const QString &path : paths) {
        const auto relative = pathInRepository(path, root);
        if (!relative)
            return std::unexpected(commandFailed(u"%1 is outside the repository at %2."_s.arg(path, root)));
        if (!seen.contains(*relative)) {
            seen.insert(*relative);
            relativePaths.append(*relative);
        }
    }

    // The whole tree is listed rather than the paths, which could exceed what one command line holds.
    const auto tree = gitChecked(root, { { u"ls-tree"_s, u"-r"_s, u"-z"_s, u"--name-only"_s, ref + u"^{tree}"_s } });
    if (!tree)
        return std::unexpected(tree.error());
    const QStringList treeFiles = detail::nulSeparated(tree->output);
    const QSet<QString> inRef(treeFiles.cbegin(), treeFiles.cend());
    QStringList present;
    QStringList absent;
    for (const QString &path : relativePaths)
        (inRef.contains(path) ? present : absent).append(path);

    // --worktree alone: the files change, the index stays as the user left it.
    if (!present.isEmpty()) {
        const auto restored = gitChecked(root,
            { { u"restore"_s, u"--source=%1"_s.arg(ref), u"--worktree"_s, u"--pathspec-from-file=-"_s,
                  u"--pathspec-file-nul"_s },
                joinedWithNul(present) });
        if (!restored)
            return std::unexpected(restored.error());
    }
    if (absent.isEmpty())
        return QStringList();

    // A file missing from the ref did not exist then, unless it is ignored: no ref holds ignored
    // files, so their contents then are unknown and they are left alone.
    // check-ignore takes plain paths and refuses the literal-pathspec setting.
    QProcessEnvironment plainPaths;
    plainPaths.insert(u"GIT_LITERAL_PATHSPECS"_s, u"0"_s);
    const auto ignored = gitIn(
        root, { { u"check-ignore"_s, u"-z"_s, u"--stdin"_s, u"--no-index"_s }, joinedWithNul(absent), plainPaths });
    if (!ignored)
        return std::unexpected(ignored.error());
    if (ignored->exitStatus != 0 && ignored->exitStatus != 1)
        return std::unexpected(commandFailed(ignored->message()));
    const QStringList ignoredList = detail::nulSeparated(ignored->output);
    const QSet<QString> ignoredPaths(ignoredList.cbegin(), ignoredList.cend());
    const QDir rootFolder(root);
    QStringList leftAlone;
    for (const QString &path : absent) {
        if (ignoredPaths.contains(path)) {
            leftAlone.append(path);
            continue;
        }
        const QString absolute = rootFolder.filePath(path);
        const QFileInfo info(absolute);
        if (!info.exists() && !info.isSymLink())
            continue;
        if (info.isDir() && !info.isSymLink())
            continue;
        if (QFile file(absolute); !file.remove())
            return std::unexpected(commandFailed(u"Cannot remove %1: %2"_s.arg(path, file.errorString())));
    }
    return leftAlone;
}

std::expected<void, ErrorType> commit(const QString &root, const QString &message)
{
    const QString trimmed = message.trimmed();
    if (trimmed.isEmpty())
        return std::unexpected(commandFailed(u"Commit message is required."_s));
    return done(gitChecked(root, { { u"commit"_s, u"-m"_s, trimmed } }));
}

std::expected<void, ErrorType> push(const QString &root)
{
    const auto branch = currentBranchName(root);
    if (!branch)
        return std::unexpected(branch.error());
    const auto availability = pushAvailability(root, *branch);
    if (!availability)
        return std::unexpected(availability.error());
    if (!availability->isAvailable)
        return std::unexpected(
            commandFailed(availability->reason.value_or(u"Push is not available for the current branch."_s)));
    if (availability->hasUpstream)
        return done(gitChecked(root, { { u"push"_s }, std::nullopt, {}, detail::remoteTimeLimit }));
    if (!availability->remoteName)
        return std::unexpected(commandFailed(u"No remote configured for this branch."_s));
    return done(gitChecked(root,
        { { u"push"_s, u"--set-upstream"_s, u"--end-of-options"_s, *availability->remoteName, *branch }, std::nullopt,
            {}, detail::remoteTimeLimit }));
}

std::expected<void, ErrorType> createPullRequest(const QString &root)
{
    static const QString notInstalled = u"GitHub CLI (`gh`) is not installed."_s;
    const auto branch = currentBranchName(root);
    if (!branch)
        return std::unexpected(branch.error());
    if (*branch == "detached"_L1)
        return std::unexpected(commandFailed(u"Cannot create a PR from detached HEAD."_s));
    const auto result
        = runCommand(u"gh"_s, { u"pr"_s, u"create"_s, u"--fill"_s, u"--web"_s, u"--head"_s, *branch }, root);
    if (!result)
        return std::unexpected(result.error());
    if (result->exitStatus == 0)
        return {};
    const QString message = result->message();
    const QString lowered = message.toLower();
    if (lowered.contains("command not found"_L1) || lowered.contains("no such file or directory"_L1))
        return std::unexpected(commandFailed(notInstalled));
    return std::unexpected(commandFailed(message));
}

std::expected<void, ErrorType> checkoutCommit(const QString &root, const QString &commitHash)
{
    if (detail::looksLikeOption(commitHash))
        return std::unexpected(commandFailed(u"Not a valid commit: %1"_s.arg(commitHash)));
    return done(gitChecked(root, { { u"checkout"_s, u"--detach"_s, commitHash } }));
}

std::expected<void, ErrorType> switchBranch(const QString &root, const QString &branchName)
{
    const QString name = branchName.trimmed();
    if (name.isEmpty())
        return std::unexpected(commandFailed(u"Branch name is required."_s));
    if (detail::looksLikeOption(name))
        return std::unexpected(commandFailed(u"Not a valid branch name: %1"_s.arg(name)));
    // The closing "--" makes git read the name as a branch only: a name that is also a file's path
    // must never check the file out over the user's changes.
    return done(gitChecked(root, { { u"checkout"_s, name, u"--"_s } }));
}

std::expected<void, ErrorType> createBranch(const QString &root, const QString &branchName)
{
    const QString name = branchName.trimmed();
    if (name.isEmpty())
        return std::unexpected(commandFailed(u"Branch name is required."_s));
    return done(gitChecked(root, { { u"checkout"_s, u"-b"_s, name } }));
}

std::expected<QString, ErrorType> initializeRepository(const QString &folderPath)
{
    const QString path = folderPath.trimmed();
    if (path.isEmpty())
        return std::unexpected(commandFailed(u"No folder is selected."_s));
    if (!QFileInfo(path).isDir())
        return std::unexpected(commandFailed(path + u" is not an existing folder."_s));
    const auto initialized = runCommand(u"git"_s, { u"init"_s, u"--"_s, path });
    if (!initialized)
        return std::unexpected(initialized.error());
    if (initialized->exitStatus != 0)
        return std::unexpected(commandFailed(initialized->message()));
    return repositoryRoot(path);
}

} // namespace GitRepositoryService
