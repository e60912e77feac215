#include "viewmodel/git/git_panel_view_model.h"

GitPanelViewModel::GitPanelViewModel(const GitState &git, GitPanelCommands &commands, QObject *parent)
    : QObject(parent)
    , m_git(git)
    , m_commands(commands)
{
    // The previous value is the observer's: the face keeps no copy of the repository.
    m_git.repository.addObserver([this](const GitRepositoryView &previous) { announceChanges(previous); });
}

bool GitPanelViewModel::isGitLineActionInFlight(const QString &filePath, const GitDiffLine &line) const
{
    return GitActions::isLineActionInFlight(state().lineActionInFlightIDs, filePath, line);
}

void GitPanelViewModel::announceChanges(const GitRepositoryView &previous)
{
    const GitRepositoryView &now = state();
    const bool repository = previous.repositoryRoot != now.repositoryRoot || previous.branchName != now.branchName
        || previous.localBranches != now.localBranches || previous.unavailableReason != now.unavailableReason
        || previous.stagedSummary != now.stagedSummary || previous.unstagedSummary != now.unstagedSummary
        || previous.revertableSummary != now.revertableSummary || previous.pushAvailability != now.pushAvailability
        || previous.isGitHubCLIInstalled != now.isGitHubCLIInstalled || previous.commits != now.commits
        || previous.diffFiles != now.diffFiles || previous.merge != now.merge
        || previous.targetFolderPath != now.targetFolderPath;
    if (repository)
        Q_EMIT repositoryChanged();
    if (previous.diffLinesByFile != now.diffLinesByFile || previous.patchLoadingPaths != now.patchLoadingPaths)
        Q_EMIT diffLinesChanged();
    if (previous.diffContentRefreshGeneration != now.diffContentRefreshGeneration)
        Q_EMIT diffContentRefreshGenerationChanged();
    if (previous.diffCopyLoadingKeys != now.diffCopyLoadingKeys || previous.diffCopiedKeys != now.diffCopiedKeys)
        Q_EMIT copyKeysChanged();
    if (previous.lineActionInFlightIDs != now.lineActionInFlightIDs
        || previous.isApplyingBulkAction != now.isApplyingBulkAction)
        Q_EMIT actionsInFlightChanged();
    if (previous.isLoadingGitData != now.isLoadingGitData)
        Q_EMIT loadingChanged();
    if (previous.actionNotice != now.actionNotice)
        Q_EMIT actionNoticeChanged();
}
