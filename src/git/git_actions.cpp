#include "git/git_actions.h"

using namespace Qt::StringLiterals;
using GitRepositoryService::ErrorType;

namespace GitActions {

namespace {

QString lineActionName(LineAction action)
{
    return action == LineAction::Stage ? u"stage"_s : u"revert"_s;
}

// "+ first 8 characters": the whole hash when it is shorter.
QString shortHash(const QString &hash)
{
    return hash.left(8);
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
    return action == LineAction::Stage ? u"Staging change..."_s : u"Reverting change..."_s;
}

std::expected<void, ErrorType> run(BulkAction action, const QString &root)
{
    return action == BulkAction::StageAll ? GitRepositoryService::stageAll(root)
                                          : GitRepositoryService::restoreWorkingTree(root);
}

QString lineActionKey(LineAction action, const QString &filePath, const QString &lineID)
{
    return lineActionName(action) + u'|' + filePath + u'|' + lineID;
}

bool isLineActionInFlight(const QSet<QString> &inFlightKeys, const QString &filePath, const GitDiffLine &line)
{
    return inFlightKeys.contains(lineActionKey(LineAction::Stage, filePath, line.id))
        || inFlightKeys.contains(lineActionKey(LineAction::Revert, filePath, line.id));
}

std::optional<LineActionTask> prepareLineAction(LineAction action, const RepositoryState &state,
    const QHash<QString, QHash<QString, QString>> &patchesByFile, const QSet<QString> &inFlightKeys,
    const QString &filePath, const GitDiffLine &line)
{
    if (!state.root || !line.actionPatchID)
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
    return task.action == LineAction::Stage ? GitRepositoryService::stagePatch(task.root, task.patch)
                                            : GitRepositoryService::revertPatch(task.root, task.patch);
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
