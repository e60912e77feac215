#include "git/detail/git_commands.h"
#include "git/git_repository_service.h"
#include "platform/regular_file.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace GitRepositoryService {

using detail::commandFailed;
using detail::gitChecked;
using detail::gitIn;

namespace {

// Git reads a file with a NUL byte in its first 8000 bytes as binary.
constexpr qint64 binaryProbeLength = 8000;

// An untracked file as the list shows it: the lines it would add, counted as git counts them (a
// last line without a line feed counts). A file with no lines to count (empty, binary, not UTF-8
// text, or not readable as a regular file) counts 1: it is a change all the same, and a list that
// drops zero counts must not lose it. Binary is git's rule, a NUL byte near the start. Read in
// pieces: an untracked log may be large.
GitDiffFile untrackedFile(const QString &root, const QString &path)
{
    GitDiffFile listed{ path, 1, 0, false, true };
    QFile file;
    if (!RegularFile::openForReading(file, QDir(root).filePath(path)))
        return listed;
    QStringDecoder decoder(QStringDecoder::Utf8);
    qint64 lineFeeds = 0;
    qint64 read = 0;
    char last = '\n';
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        if (read < binaryProbeLength
            && chunk.first(std::min<qint64>(chunk.size(), binaryProbeLength - read)).contains('\0')) {
            listed.isBinary = true;
            return listed;
        }
        // Converted to a QString only to check the bytes: the decoder works lazily.
        if (const QString text = decoder.decode(chunk); decoder.hasError())
            return listed;
        lineFeeds += chunk.count('\n');
        read += chunk.size();
        last = chunk.back();
    }
    if (file.error() != QFile::NoError)
        return listed;
    listed.additions = std::max<qint64>(1, lineFeeds + (read > 0 && last != '\n' ? 1 : 0));
    return listed;
}

struct WorkingTreeChanges {
    GitChangeSummary staged;
    GitChangeSummary unstaged;
    GitChangeSummary revertable;
    QList<GitDiffFile> files;
};

GitChangeSummary summaryOf(const QList<GitDiffFile> &counts, const QStringList &leftOut = {})
{
    GitChangeSummary summary;
    QSet<QString> paths;
    for (const GitDiffFile &file : counts) {
        if (leftOut.contains(file.path))
            continue;
        paths.insert(file.path);
        summary.additions += file.additions;
        summary.deletions += file.deletions;
    }
    summary.files = paths.size();
    return summary;
}

// Both summaries and the file list from one numstat listing per side and one of untracked files.
// The index side finds renames (a `git mv` is one file, listed under its new path with its old
// one); the working tree has none to find, as a moved file is a deleted and an untracked one there.
std::expected<WorkingTreeChanges, ErrorType> workingTreeChanges(const QString &root, const QStringList &unmergedPaths)
{
    const QStringList numstat{ u"diff"_s, u"--numstat"_s, u"-z"_s, u"--no-renames"_s, u"--no-ext-diff"_s };
    const auto unstaged = gitChecked(root, { numstat });
    if (!unstaged)
        return std::unexpected(unstaged.error());
    const auto staged = gitChecked(
        root, { { u"diff"_s, u"--numstat"_s, u"-z"_s, u"--find-renames"_s, u"--no-ext-diff"_s, u"--cached"_s } });
    if (!staged)
        return std::unexpected(staged.error());
    const auto unstagedCounts = parseNumstat(unstaged->output);
    const auto stagedCounts = parseNumstat(staged->output);

    WorkingTreeChanges changes{ summaryOf(stagedCounts), summaryOf(unstagedCounts),
        summaryOf(unstagedCounts, unmergedPaths), {} };
    QHash<QString, qsizetype> rowOfPath;
    for (const auto *side : { &unstagedCounts, &stagedCounts }) {
        for (const GitDiffFile &counted : *side) {
            auto row = rowOfPath.constFind(counted.path);
            if (row == rowOfPath.cend()) {
                row = rowOfPath.insert(counted.path, changes.files.size());
                changes.files.append({ counted.path, 0, 0 });
            }
            GitDiffFile &file = changes.files[*row];
            file.additions += counted.additions;
            file.deletions += counted.deletions;
            file.isBinary = file.isBinary || counted.isBinary;
            if (counted.originalPath)
                file.originalPath = counted.originalPath;
        }
    }
    for (const QString &path : unmergedPaths) {
        if (const auto row = rowOfPath.constFind(path); row != rowOfPath.cend())
            changes.files[*row].isConflicted = true;
    }
    // A failing check marks nothing: the commit checks again before it takes anything in.
    if (const auto marked = pathsWithConflictMarkers(root, false)) {
        for (const QString &path : *marked) {
            if (const auto row = rowOfPath.constFind(path); row != rowOfPath.cend())
                changes.files[*row].holdsConflictMarkers = true;
        }
    }

    // A failing listing of untracked files leaves them out; it is no reason to fail the snapshot.
    if (const auto untracked = gitIn(root, { { u"ls-files"_s, u"--others"_s, u"--exclude-standard"_s, u"-z"_s } });
        untracked && untracked->exitStatus == 0) {
        for (const QString &path : detail::nulSeparated(untracked->output)) {
            if (!path.isEmpty() && !rowOfPath.contains(path)) {
                rowOfPath.insert(path, changes.files.size());
                changes.files.append(untrackedFile(root, path));
            }
        }
    }
    return changes;
}

} // namespace

std::expected<QString, ErrorType> currentBranchName(const QString &root)
{
    const auto abbreviated = gitIn(root, { { u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s } });
    if (!abbreviated)
        return std::unexpected(abbreviated.error());
    if (abbreviated->exitStatus == 0) {
        const QString name = abbreviated->output.trimmed();
        return name == "HEAD"_L1 ? u"detached"_s : name;
    }
    // No commit yet: HEAD still names the branch the first commit will make.
    if (const auto symbolic = gitIn(root, { { u"symbolic-ref"_s, u"--short"_s, u"HEAD"_s } });
        symbolic && symbolic->exitStatus == 0) {
        if (const QString name = symbolic->output.trimmed(); !name.isEmpty())
            return name;
    }
    return std::unexpected(commandFailed(abbreviated->message()));
}

std::expected<QList<GitBranch>, ErrorType> localBranches(const QString &root, const QString &currentBranch)
{
    const auto listing
        = gitChecked(root, { { u"for-each-ref"_s, u"--format=%(refname:short)%09%(HEAD)"_s, u"refs/heads"_s } });
    if (!listing)
        return std::unexpected(listing.error());
    QList<GitBranch> branches;
    for (const QString &line : listing->output.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        const QString name = fields.value(0).trimmed();
        if (name.isEmpty())
            continue;
        branches.append({ name, fields.value(1).trimmed() == "*"_L1 || name == currentBranch });
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(branches.begin(), branches.end(),
        [&collator](const GitBranch &a, const GitBranch &b) { return collator.compare(a.name, b.name) < 0; });
    return branches;
}

std::expected<GitPushAvailability, ErrorType> pushAvailability(const QString &root, const QString &branch)
{
    if (branch == "detached"_L1)
        return GitPushAvailability{ false, false, std::nullopt, u"Cannot push from detached HEAD."_s };

    const auto upstream = gitIn(root, { { u"rev-parse"_s, u"--abbrev-ref"_s, u"--symbolic-full-name"_s, u"@{u}"_s } });
    if (!upstream)
        return std::unexpected(upstream.error());
    if (const QString name = upstream->output.trimmed(); upstream->exitStatus == 0 && !name.isEmpty()) {
        const QString remote = name.section(u'/', 0, 0, QString::SectionSkipEmpty);
        return GitPushAvailability{ true, true, remote.isEmpty() ? std::nullopt : std::optional(remote), std::nullopt };
    }

    QString remote;
    const auto configured = gitIn(root, { { u"config"_s, u"--get"_s, u"branch.%1.remote"_s.arg(branch) } });
    if (!configured)
        return std::unexpected(configured.error());
    if (configured->exitStatus == 0)
        remote = configured->output.trimmed();
    if (remote.isEmpty()) {
        const auto remotes = gitChecked(root, { { u"remote"_s } });
        if (!remotes)
            return std::unexpected(remotes.error());
        const QStringList names = outputLines(remotes->output);
        remote = names.contains(u"origin"_s) ? u"origin"_s : names.value(0);
    }
    if (remote.isEmpty())
        return GitPushAvailability{ false, false, std::nullopt, u"No Git remote configured for this repository."_s };
    return GitPushAvailability{ true, false, remote, std::nullopt };
}

bool isGitHubCLIInstalled()
{
    const auto version = runCommand(u"gh"_s, { u"--version"_s });
    return version && version->exitStatus == 0;
}

std::expected<QList<GitCommit>, ErrorType> recentCommits(const QString &root, int limit)
{
    const auto log = gitIn(root,
        { { u"log"_s, u"--date=short"_s, u"--pretty=format:%H%x1f%h%x1f%ad%x1f%an%x1f%s"_s, u"-n"_s,
            QString::number(std::max(limit, 1)) } });
    if (!log)
        return std::unexpected(log.error());
    if (log->exitStatus != 0) {
        if (log->message().toLower().contains("does not have any commits yet"_L1))
            return QList<GitCommit>();
        return std::unexpected(commandFailed(log->message()));
    }
    QList<GitCommit> commits;
    for (const QString &line : log->output.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QChar(0x1F));
        if (fields.size() >= 5)
            commits.append({ fields[0], fields[1], fields[2], fields[3], fields[4] });
    }
    return commits;
}

std::expected<QList<GitDiffFile>, ErrorType> workingTreeDiffFiles(const QString &root)
{
    const auto merge = mergeState(root);
    if (!merge)
        return std::unexpected(merge.error());
    auto changes = workingTreeChanges(root, merge->unmergedPaths);
    if (!changes)
        return std::unexpected(changes.error());
    return std::move(changes->files);
}

std::expected<MergeState, ErrorType> mergeState(const QString &root)
{
    MergeState state;
    const auto head = gitIn(root, { { u"rev-parse"_s, u"-q"_s, u"--verify"_s, u"MERGE_HEAD"_s } });
    if (!head)
        return std::unexpected(head.error());
    state.inProgress = head->exitStatus == 0;
    // Unmerged paths stay after an aborted merge of another kind too (a stash pop, a cherry-pick),
    // so they are listed whether or not MERGE_HEAD is there.
    const auto unmerged = gitChecked(root, { { u"diff"_s, u"--name-only"_s, u"--diff-filter=U"_s, u"-z"_s } });
    if (!unmerged)
        return std::unexpected(unmerged.error());
    state.unmergedPaths = detail::nulSeparated(unmerged->output);
    state.unmergedPaths.removeDuplicates();
    return state;
}

QString unmergedPathsRefusal(const QStringList &unmergedPaths)
{
    return u"Resolve the conflicts in %1 before committing: a commit now would take their conflict markers."_s.arg(
        unmergedPaths.join(u", "_s));
}

QStringList conflictMarkerPaths(const QString &checkOutput)
{
    // "<path>:<line>: leftover conflict marker"; the path may hold colons of its own.
    static const QString finding = u": leftover conflict marker"_s;
    QStringList paths;
    for (const QString &line : checkOutput.split(u'\n')) {
        if (!line.endsWith(finding))
            continue;
        const QString located = line.first(line.size() - finding.size());
        const qsizetype colon = located.lastIndexOf(u':');
        if (colon <= 0)
            continue;
        if (const QString path = located.first(colon); !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

std::expected<QStringList, ErrorType> pathsWithConflictMarkers(const QString &root, bool staged)
{
    QStringList arguments{ u"diff"_s, u"--check"_s, u"--no-ext-diff"_s, u"--no-color"_s };
    if (staged)
        arguments.append(u"--cached"_s);
    const auto check = gitIn(root, { arguments });
    if (!check)
        return std::unexpected(check.error());
    // 0: nothing found; 2: something found (white space, markers).
    if (check->exitStatus != 0 && check->exitStatus != 2)
        return std::unexpected(commandFailed(check->message()));
    return conflictMarkerPaths(check->output);
}

QString conflictMarkersRefusal(const QStringList &paths)
{
    return u"%1 still %2 conflict markers: resolve them before committing."_s.arg(
        paths.join(u", "_s), paths.size() == 1 ? u"holds"_s : u"hold"_s);
}

std::expected<void, ErrorType> checkCommittable(const QString &root, bool includingWorkingTree)
{
    const auto merge = mergeState(root);
    if (!merge)
        return std::unexpected(merge.error());
    if (!merge->unmergedPaths.isEmpty())
        return std::unexpected(commandFailed(unmergedPathsRefusal(merge->unmergedPaths)));
    auto marked = pathsWithConflictMarkers(root, true);
    if (!marked)
        return std::unexpected(marked.error());
    if (includingWorkingTree) {
        const auto inWorkingTree = pathsWithConflictMarkers(root, false);
        if (!inWorkingTree)
            return std::unexpected(inWorkingTree.error());
        for (const QString &path : *inWorkingTree) {
            if (!marked->contains(path))
                marked->append(path);
        }
    }
    if (!marked->isEmpty())
        return std::unexpected(commandFailed(conflictMarkersRefusal(*marked)));
    return {};
}

std::expected<RepositorySnapshot, ErrorType> loadSnapshot(const QString &projectPath, int commitLimit)
{
    RepositorySnapshot snapshot;
    const auto root = repositoryRoot(projectPath);
    if (!root)
        return std::unexpected(root.error());
    snapshot.repositoryRoot = *root;

    auto branch = currentBranchName(*root);
    if (!branch)
        return std::unexpected(branch.error());
    snapshot.branchName = std::move(*branch);

    auto branches = localBranches(*root, snapshot.branchName);
    if (!branches)
        return std::unexpected(branches.error());
    snapshot.localBranches = std::move(*branches);

    auto merge = mergeState(*root);
    if (!merge)
        return std::unexpected(merge.error());
    snapshot.merge = std::move(*merge);

    auto changes = workingTreeChanges(*root, snapshot.merge.unmergedPaths);
    if (!changes)
        return std::unexpected(changes.error());
    snapshot.stagedSummary = changes->staged;
    snapshot.unstagedSummary = changes->unstaged;
    snapshot.revertableSummary = changes->revertable;
    snapshot.diffFiles = std::move(changes->files);

    auto push = pushAvailability(*root, snapshot.branchName);
    if (!push)
        return std::unexpected(push.error());
    snapshot.pushAvailability = std::move(*push);

    snapshot.isGitHubCLIInstalled = isGitHubCLIInstalled();

    auto commits = recentCommits(*root, commitLimit);
    if (!commits)
        return std::unexpected(commits.error());
    snapshot.commits = std::move(*commits);
    return snapshot;
}

} // namespace GitRepositoryService
