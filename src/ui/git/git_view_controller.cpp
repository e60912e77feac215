#include "ui/git/git_view_controller.h"

GitViewController::GitViewController(QObject *parent)
    : QObject(parent)
{ }

GitActions::RepositoryState GitViewController::repositoryState() const
{
    return { m_state.repositoryRoot, m_state.unavailableReason, m_state.pushAvailability,
        m_state.isGitHubCLIInstalled };
}

bool GitViewController::isGitLineActionInFlight(const QString &filePath, const GitDiffLine &line) const
{
    return GitActions::isLineActionInFlight(m_state.lineActionInFlightIDs, filePath, line);
}

void GitViewController::publish(GitViewState next)
{
    const GitViewState previous = std::exchange(m_state, std::move(next));
    const GitViewState &now = m_state;
    const bool repository = previous.repositoryRoot != now.repositoryRoot || previous.branchName != now.branchName
        || previous.localBranches != now.localBranches || previous.unavailableReason != now.unavailableReason
        || previous.stagedSummary != now.stagedSummary || previous.unstagedSummary != now.unstagedSummary
        || previous.pushAvailability != now.pushAvailability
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
}

void GitViewController::setStatusText(const QString &text)
{
    m_statusText = text;
    Q_EMIT statusTextChanged();
}
