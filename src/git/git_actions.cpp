#include "git/git_actions.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;
using GitRepositoryService::ErrorType;

namespace GitActions {

namespace {

QString lineActionName(LineAction action)
{
    switch (action) {
    case LineAction::Stage:
        return u"stage"_s;
    case LineAction::Revert:
        return u"revert"_s;
    case LineAction::Unstage:
        return u"unstage"_s;
    }
    return {};
}

QString linesText(qint64 count)
{
    return count == 1 ? u"1 line"_s : u"%1 lines"_s.arg(count);
}

QStringList conflictedPaths(const QList<GitDiffFile> &files)
{
    QStringList paths;
    for (const GitDiffFile &file : files) {
        if (file.isConflicted)
            paths.append(file.path);
    }
    return paths;
}

// "conf.txt is in conflict and stays as it is.", "a.txt, b.txt are in conflict and stay as they are."
QString inConflictText(const QStringList &paths)
{
    return paths.size() == 1 ? u"%1 is in conflict and stays as it is."_s.arg(paths.first())
                             : u"%1 are in conflict and stay as they are."_s.arg(paths.join(u", "_s));
}

// "+ first 8 characters": the whole hash when it is shorter.
QString shortHash(const QString &hash)
{
    return hash.left(8);
}

// A rename diff as the change of the file under its new name: its header ("rename from", the old
// path's "---" line) made a plain one of the new path, so that a block's patch changes that file
// in the index and leaves the rename as it is.
QString changeUnderNewName(const QString &renameDiff)
{
    const qsizetype hunks = renameDiff.indexOf("\n@@"_L1);
    if (hunks < 0)
        return renameDiff;
    QString newSide;
    for (const QStringView line : QStringView(renameDiff).first(hunks).split(u'\n')) {
        if (line.startsWith("+++ "_L1))
            newSide = line.sliced(4).toString();
    }
    // "b/<path>", quoted by git when the path asks for it: the same with "a/" is its old side.
    QString oldSide = newSide;
    if (const qsizetype prefix = oldSide.indexOf("b/"_L1); prefix >= 0 && prefix <= 1)
        oldSide.replace(prefix, 2, u"a/"_s);
    if (newSide.isEmpty())
        return renameDiff;
    return u"diff --git %1 %2\n--- %1\n+++ %2"_s.arg(oldSide, newSide) + renameDiff.sliced(hunks);
}

struct SheetTexts {
    QString failureTitle;
    QString successText;
    bool refreshesGitState = true;
    bool reloadsSessions = false;
};

SheetTexts textsOf(const SheetTask &task)
{
    switch (task.action) {
    case SheetAction::InitializeRepository:
        return { u"Git init failed"_s, u"Git repository created"_s };
    case SheetAction::SwitchBranch:
        return { u"Branch switch failed"_s, u"Now on "_s + task.text };
    case SheetAction::CreateBranch:
        return { u"Branch creation failed"_s, u"Created and switched to "_s + task.text };
    case SheetAction::Commit:
        return { u"Commit failed"_s, u"Commit created"_s };
    case SheetAction::Push:
        return { u"Push failed"_s, u"Push complete"_s };
    case SheetAction::CreatePullRequest:
        return { u"Create PR failed"_s, u"Pull request flow started"_s, false };
    case SheetAction::CheckoutCommit:
        return { u"Checkout failed"_s, u"Checked out "_s + shortHash(task.text), true, true };
    }
    return {};
}

std::expected<void, ErrorType> sheetWork(const SheetTask &task)
{
    namespace Git = GitRepositoryService;
    switch (task.action) {
    case SheetAction::InitializeRepository:
        if (const auto root = Git::initializeRepository(task.path); !root)
            return std::unexpected(root.error());
        return {};
    case SheetAction::SwitchBranch:
        return Git::switchBranch(task.path, task.text);
    case SheetAction::CreateBranch:
        return Git::createBranch(task.path, task.text);
    case SheetAction::Commit:
        // Before staging all: that would mark the conflicted files resolved, markers and all.
        if (const auto committable = Git::checkCommittable(task.path, task.stageAll); !committable)
            return committable;
        if (task.stageAll) {
            if (const auto staged = Git::stageAll(task.path); !staged)
                return staged;
        }
        return Git::commit(task.path, task.text);
    case SheetAction::Push:
        return Git::push(task.path);
    case SheetAction::CreatePullRequest:
        return Git::createPullRequest(task.path);
    case SheetAction::CheckoutCommit:
        return Git::checkoutCommit(task.path, task.text);
    }
    return {};
}

QString pushRefusal(const RepositoryState &state)
{
    return state.pushAvailability.reason.value_or(u"Push is not available for the current branch."_s);
}

} // namespace

QString progressText(BulkAction action)
{
    return action == BulkAction::StageAll ? u"Staging all changes..."_s : u"Reverting all unstaged changes..."_s;
}

QString progressText(LineAction action)
{
    switch (action) {
    case LineAction::Stage:
        return u"Staging change..."_s;
    case LineAction::Revert:
        return u"Reverting change..."_s;
    case LineAction::Unstage:
        return u"Unstaging change..."_s;
    }
    return {};
}

QString doneText(BulkAction action)
{
    return action == BulkAction::StageAll ? u"Staged all changes"_s : u"Reverted all unstaged changes"_s;
}

QString doneText(LineAction action)
{
    switch (action) {
    case LineAction::Stage:
        return u"Staged change"_s;
    case LineAction::Revert:
        return u"Reverted change"_s;
    case LineAction::Unstage:
        return u"Unstaged change"_s;
    }
    return {};
}

QString revertAllQuestion(const GitChangeSummary &revertable, const QList<GitDiffFile> &files)
{
    const QString count = revertable.files == 1 ? u"1 file"_s : u"%1 files"_s.arg(revertable.files);
    QString question = u"Revert all discards the unstaged changes of %1: %2 added and %3 removed."_s.arg(
        count, linesText(revertable.additions), linesText(revertable.deletions));
    if (const QStringList conflicted = conflictedPaths(files); !conflicted.isEmpty())
        question += u" "_s + inConflictText(conflicted);
    return question + u" This cannot be undone."_s;
}

QString stageAllQuestion(const QList<GitDiffFile> &files)
{
    QStringList marked;
    for (const GitDiffFile &file : files) {
        if (file.holdsConflictMarkers)
            marked.append(file.path);
    }
    if (marked.isEmpty())
        return {};
    return u"%1 still %2 conflict markers. Staging marks the conflict resolved with the markers in the file. "
           "Stage all anyway?"_s.arg(marked.join(u", "_s), marked.size() == 1 ? u"holds"_s : u"hold"_s);
}

QString revertWholeFileQuestion(const GitDiffFile &file)
{
    if (file.isBinary)
        return u"Reverting deletes the new binary file %1. This cannot be undone."_s.arg(file.path);
    return u"Reverting deletes the new file %1 with its %2. This cannot be undone."_s.arg(
        file.path, linesText(file.additions));
}

bool isStagedLine(const GitDiffLine &line)
{
    return line.id.startsWith(stagedPrefix);
}

UnifiedDiff::ParsedUnifiedDiff parseWorkingTreeFileDiff(
    const GitRepositoryService::FileDiffSides &sides, qsizetype rowLimit)
{
    UnifiedDiff::ParsedUnifiedDiff parsed = UnifiedDiff::parseUnifiedDiffLines(sides.unstaged, rowLimit);
    if (sides.isConflicted) {
        parsed.patchesByID.clear();
        for (GitDiffLine &row : parsed.rows)
            row.actionPatchID.reset();
        return parsed;
    }
    const bool truncated
        = !parsed.rows.isEmpty() && parsed.rows.constLast().kind.type() == GitDiffLine::KindType::Truncated;
    if (truncated || sides.staged.trimmed().isEmpty())
        return parsed;
    // The staged diff parsed on its own, so its blocks carry its own file header and line numbers.
    UnifiedDiff::ParsedUnifiedDiff staged
        = UnifiedDiff::parseUnifiedDiffLines(sides.isRenamed ? changeUnderNewName(sides.staged) : sides.staged,
            std::max<qsizetype>(rowLimit - parsed.rows.size(), 0));
    const QString prefix = stagedPrefix.toString();
    for (GitDiffLine &row : staged.rows) {
        row.id.prepend(prefix);
        if (row.actionPatchID)
            row.actionPatchID->prepend(prefix);
        parsed.rows.append(std::move(row));
    }
    for (auto patch = staged.patchesByID.cbegin(); patch != staged.patchesByID.cend(); ++patch)
        parsed.patchesByID.insert(prefix + patch.key(), patch.value());
    return parsed;
}

std::expected<UnifiedDiff::ParsedUnifiedDiff, ErrorType> loadWorkingTreeFileDiff(
    const QString &root, const QString &filePath, const std::optional<QString> &originalPath, qsizetype rowLimit)
{
    const auto sides = GitRepositoryService::fileDiffSides(root, filePath, originalPath);
    if (!sides)
        return std::unexpected(sides.error());
    return parseWorkingTreeFileDiff(*sides, rowLimit);
}

std::expected<QString, ErrorType> run(BulkAction action, const QString &root)
{
    if (action == BulkAction::StageAll) {
        if (const auto staged = GitRepositoryService::stageAll(root); !staged)
            return std::unexpected(staged.error());
        return doneText(action);
    }
    const auto leftOut = GitRepositoryService::restoreWorkingTree(root);
    if (!leftOut)
        return std::unexpected(leftOut.error());
    return leftOut->isEmpty() ? doneText(action) : doneText(action) + u". "_s + inConflictText(*leftOut);
}

QString lineActionKey(LineAction action, const QString &filePath, const QString &lineID)
{
    return lineActionName(action) + u'|' + filePath + u'|' + lineID;
}

bool isLineActionInFlight(const QSet<QString> &inFlightKeys, const QString &filePath, const GitDiffLine &line)
{
    return std::ranges::any_of(std::array{ LineAction::Stage, LineAction::Revert, LineAction::Unstage },
        [&](LineAction action) { return inFlightKeys.contains(lineActionKey(action, filePath, line.id)); });
}

std::optional<LineActionTask> prepareLineAction(LineAction action, const RepositoryState &state,
    const QHash<QString, QHash<QString, QString>> &patchesByFile, const QSet<QString> &inFlightKeys,
    const QString &filePath, const GitDiffLine &line)
{
    if (!state.root || !line.actionPatchID || isStagedLine(line) != (action == LineAction::Unstage))
        return std::nullopt;
    const auto patches = patchesByFile.constFind(filePath);
    if (patches == patchesByFile.cend())
        return std::nullopt;
    const auto patch = patches->constFind(*line.actionPatchID);
    if (patch == patches->cend())
        return std::nullopt;
    QString key = lineActionKey(action, filePath, line.id);
    if (inFlightKeys.contains(key))
        return std::nullopt;
    return LineActionTask{ action, *state.root, std::move(key), *patch };
}

std::expected<void, ErrorType> run(const LineActionTask &task)
{
    switch (task.action) {
    case LineAction::Stage:
        return GitRepositoryService::stagePatch(task.root, task.patch);
    case LineAction::Revert:
        return GitRepositoryService::revertPatch(task.root, task.patch);
    case LineAction::Unstage:
        return GitRepositoryService::unstagePatch(task.root, task.patch);
    }
    return {};
}

std::optional<QString> gitTargetFolderPath(const std::optional<QString> &selectedThreadProjectPath,
    const std::optional<QString> &activeFolderProjectPath, const std::optional<QString> &firstFolderProjectPath)
{
    for (const auto *candidate : { &selectedThreadProjectPath, &activeFolderProjectPath, &firstFolderProjectPath }) {
        if (!*candidate)
            continue;
        const QString trimmed = (*candidate)->trimmed();
        if (!trimmed.isEmpty() && trimmed != "/"_L1)
            return trimmed;
    }
    return std::nullopt;
}

bool canPushGitBranch(const RepositoryState &state)
{
    return state.root && state.pushAvailability.isAvailable;
}

QString pullRequestUnavailableReason(const RepositoryState &state)
{
    if (!state.root)
        return state.unavailableReason;
    if (state.pushAvailability.isAvailable)
        return state.isGitHubCLIInstalled ? u"Create PR is currently unavailable."_s
                                          : u"GitHub CLI (`gh`) is not installed."_s;
    return pushRefusal(state);
}

std::expected<SheetTask, std::optional<QString>> prepareSheetAction(
    const SheetRequest &request, const RepositoryState &state)
{
    const QString text = request.text.trimmed();
    const auto inRepository = [&](QString progress) -> std::expected<SheetTask, std::optional<QString>> {
        if (!state.root)
            return std::unexpected(state.unavailableReason);
        return SheetTask{ request.action, *state.root, text, request.stageAll, std::move(progress) };
    };
    switch (request.action) {
    case SheetAction::InitializeRepository:
        if (state.root)
            return std::unexpected(std::nullopt);
        if (!request.targetFolder)
            return std::unexpected(u"No folder is selected."_s);
        return SheetTask{ request.action, *request.targetFolder, {}, false, u"Initializing Git repository..."_s };
    case SheetAction::SwitchBranch:
        if (text.isEmpty())
            return std::unexpected(u"Branch name is required."_s);
        return inRepository(u"Switching to "_s + text + u"..."_s);
    case SheetAction::CreateBranch:
        if (text.isEmpty())
            return std::unexpected(u"Branch name is required."_s);
        return inRepository(u"Creating branch "_s + text + u"..."_s);
    case SheetAction::Commit:
        if (text.isEmpty())
            return std::unexpected(u"Commit message is required."_s);
        return inRepository(u"Committing changes..."_s);
    case SheetAction::Push:
        if (!state.root)
            return std::unexpected(state.unavailableReason);
        if (!state.pushAvailability.isAvailable)
            return std::unexpected(pushRefusal(state));
        return inRepository(u"Pushing branch..."_s);
    case SheetAction::CreatePullRequest:
        if (!state.root)
            return std::unexpected(state.unavailableReason);
        if (!canPushGitBranch(state) || !state.isGitHubCLIInstalled)
            return std::unexpected(pullRequestUnavailableReason(state));
        return inRepository(u"Creating pull request..."_s);
    case SheetAction::CheckoutCommit:
        if (text.isEmpty())
            return std::unexpected(u"Missing commit hash."_s);
        if (!state.root)
            return std::unexpected(u"No Git repository selected."_s);
        return inRepository(u"Checking out "_s + shortHash(text) + u"..."_s);
    }
    return std::unexpected(std::nullopt);
}

SheetOutcome runSheetAction(const SheetTask &task)
{
    const SheetTexts texts = textsOf(task);
    if (const auto done = sheetWork(task); !done)
        return { texts.failureTitle, GitRepositoryService::userMessage(done.error()), false, false };
    return { texts.successText, std::nullopt, texts.refreshesGitState, texts.reloadsSessions };
}

} // namespace GitActions
