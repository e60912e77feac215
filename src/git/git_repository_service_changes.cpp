#include "git/detail/git_commands.h"
#include "git/git_repository_service.h"
#include "model/diff/unified_diff.h"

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

QString withoutOuterLineBreaks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto isBreak = [](QChar c) { return c == u'\n' || c == u'\r'; };
    while (begin < end && isBreak(text.at(begin)))
        ++begin;
    while (end > begin && isBreak(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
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

std::expected<FileDiffSides, ErrorType> fileDiffSides(
    const QString &root, const QString &filePath, const std::optional<QString> &originalPath)
{
    const QString relative = UnifiedDiff::repositoryRelativePath(filePath, root);
    FileDiffSides sides;
    const auto unmerged = gitIn(root, { { u"ls-files"_s, u"--unmerged"_s, u"-z"_s, u"--"_s, relative } });
    if (!unmerged)
        return std::unexpected(unmerged.error());
    if (unmerged->exitStatus == 0 && !detail::nulSeparated(unmerged->output).isEmpty()) {
        // git's own diff of an unmerged file is a combined one, which no patch is made of; against
        // one side of the merge, its markers and the other side's lines read as added lines. A file
        // that side does not have (added by the other side) is read against the other.
        sides.isConflicted = true;
        for (const QString &side : { u"--ours"_s, u"--theirs"_s }) {
            const auto diff = gitChecked(root,
                { QStringList{ u"diff"_s, side } + detail::patchDiffOptions() + QStringList{ u"--"_s, relative } });
            if (!diff)
                return std::unexpected(diff.error());
            // The diff follows git's "* Unmerged path" notice.
            if (const qsizetype start = diff->output.indexOf("diff --git"_L1); start >= 0) {
                sides.unstaged = diff->output.sliced(start);
                break;
            }
        }
        return sides;
    }
    // A rename shows as one only with both of its paths.
    const std::optional<QString> renamedFrom = originalPath && !originalPath->trimmed().isEmpty()
        ? std::optional(UnifiedDiff::repositoryRelativePath(*originalPath, root))
        : std::nullopt;
    for (QString *side : { &sides.unstaged, &sides.staged }) {
        QStringList arguments{ u"diff"_s };
        if (side == &sides.staged)
            arguments << u"--cached"_s << (renamedFrom ? u"--find-renames"_s : u"--no-renames"_s);
        arguments << detail::patchDiffOptions() << u"--"_s << relative;
        if (side == &sides.staged && renamedFrom)
            arguments << *renamedFrom;
        const auto diff = gitChecked(root, { arguments });
        if (!diff)
            return std::unexpected(diff.error());
        if (!diff->output.trimmed().isEmpty())
            *side = diff->output;
    }
    sides.isRenamed = renamedFrom && sides.staged.contains("\nrename from "_L1);
    if (!sides.unstaged.isEmpty() || !sides.staged.isEmpty())
        return sides;

    const auto untracked
        = gitIn(root, { { u"ls-files"_s, u"--others"_s, u"--exclude-standard"_s, u"-z"_s, u"--"_s, relative } });
    if (!untracked || untracked->exitStatus != 0 || detail::nulSeparated(untracked->output).isEmpty())
        return sides;
    const auto created = gitIn(root,
        { QStringList{ u"diff"_s, u"--no-index"_s } + detail::patchDiffOptions()
            + QStringList{ u"--"_s, u"/dev/null"_s, relative } });
    if (!created)
        return std::unexpected(created.error());
    if (created->exitStatus != 0 && created->exitStatus != 1)
        return std::unexpected(commandFailed(created->message()));
    sides.unstaged = created->output;
    sides.isUntracked = true;
    return sides;
}

std::expected<QString, ErrorType> fileDiffText(const QString &root, const QString &filePath)
{
    const auto sides = fileDiffSides(root, filePath);
    if (!sides)
        return std::unexpected(sides.error());
    // An untracked file's diff is taken as git printed it.
    if (sides->isUntracked)
        return sides->unstaged;
    QStringList parts;
    for (const QString &side : { sides->unstaged, sides->staged }) {
        if (!side.trimmed().isEmpty())
            parts.append(withoutOuterLineBreaks(side));
    }
    return parts.join(u'\n');
}

QString patchText(const QString &diff)
{
    if (diff.trimmed().isEmpty())
        return {};
    return withoutOuterLineBreaks(diff) + u'\n';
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
    return withoutOuterLineBreaks(diff->output);
}

std::expected<void, ErrorType> stagePatch(const QString &root, const QString &patch)
{
    return applyPatch(root, patch, u"--cached"_s);
}

std::expected<void, ErrorType> revertPatch(const QString &root, const QString &patch)
{
    return applyPatch(root, patch, u"-R"_s);
}

std::expected<void, ErrorType> unstagePatch(const QString &root, const QString &patch)
{
    return done(gitChecked(root, { { u"apply"_s, u"--cached"_s, u"-R"_s, u"--whitespace=nowarn"_s, u"-"_s }, patch }));
}

std::expected<void, ErrorType> stageAll(const QString &root)
{
    return done(gitChecked(root, { { u"add"_s, u"-A"_s } }));
}

std::expected<QStringList, ErrorType> restoreWorkingTree(const QString &root)
{
    const auto merge = mergeState(root);
    if (!merge)
        return std::unexpected(merge.error());
    const auto changed = gitChecked(root, { { u"diff"_s, u"--name-only"_s, u"-z"_s, u"--no-renames"_s } });
    if (!changed)
        return std::unexpected(changed.error());
    QStringList restored;
    for (const QString &path : detail::nulSeparated(changed->output)) {
        if (!path.isEmpty() && !merge->unmergedPaths.contains(path) && !restored.contains(path))
            restored.append(path);
    }
    if (!restored.isEmpty()) {
        if (const auto done = gitChecked(root,
                { { u"restore"_s, u"--worktree"_s, u"--pathspec-from-file=-"_s, u"--pathspec-file-nul"_s },
                    joinedWithNul(restored) });
            !done)
            return std::unexpected(done.error());
    }
    return merge->unmergedPaths;
}

std::expected<RefChangeOutcome, ErrorType> applyChangeBetweenRefs(
    const QString &root, const QStringList &paths, const QString &firstRef, const QString &secondRef, bool reverse)
{
    RefChangeOutcome outcome;
    if (paths.isEmpty())
        return outcome;
    for (const QString &ref : { firstRef, secondRef }) {
        if (ref.trimmed().isEmpty() || detail::looksLikeOption(ref))
            return std::unexpected(commandFailed(u"Not a valid revision: %1"_s.arg(ref)));
    }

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

    QStringList unchanged;
    for (const QString &path : std::as_const(relativePaths)) {
        // The whole change, binary files included, with full object names so git checks a binary
        // file's contents before it replaces them.
        const auto diff = gitChecked(root,
            { QStringList{ u"diff"_s, u"--binary"_s, u"--full-index"_s, u"--no-renames"_s } + detail::patchDiffOptions()
                + QStringList{ u"--end-of-options"_s, firstRef.trimmed(), secondRef.trimmed(), u"--"_s, path } });
        if (!diff)
            return std::unexpected(diff.error());
        if (diff->output.trimmed().isEmpty()) {
            unchanged.append(path);
            continue;
        }
        // One apply per file: git applies all of a file's hunks or none, and a refused file leaves
        // the others to go on.
        QStringList apply{ u"apply"_s, u"--whitespace=nowarn"_s };
        if (reverse)
            apply.append(u"-R"_s);
        apply.append(u"-"_s);
        const auto applied = gitIn(root, { apply, diff->output });
        if (!applied)
            return std::unexpected(applied.error());
        (applied->exitStatus == 0 ? outcome.applied : outcome.refused).append(path);
    }
    if (unchanged.isEmpty())
        return outcome;

    // No ref holds an ignored file, so it shows no change between them.
    // check-ignore takes plain paths and refuses the literal-pathspec setting.
    QProcessEnvironment plainPaths;
    plainPaths.insert(u"GIT_LITERAL_PATHSPECS"_s, u"0"_s);
    const auto ignored = gitIn(
        root, { { u"check-ignore"_s, u"-z"_s, u"--stdin"_s, u"--no-index"_s }, joinedWithNul(unchanged), plainPaths });
    if (!ignored)
        return std::unexpected(ignored.error());
    if (ignored->exitStatus != 0 && ignored->exitStatus != 1)
        return std::unexpected(commandFailed(ignored->message()));
    outcome.ignored = detail::nulSeparated(ignored->output);
    return outcome;
}

std::expected<void, ErrorType> commit(const QString &root, const QString &message)
{
    const QString trimmed = message.trimmed();
    if (trimmed.isEmpty())
        return std::unexpected(commandFailed(u"Commit message is required."_s));
    if (const auto committable = checkCommittable(root, false); !committable)
        return committable;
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
