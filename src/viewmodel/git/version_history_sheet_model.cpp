#include "viewmodel/git/version_history_sheet_model.h"

#include "model/when_ready.h"
#include "viewmodel/git/version_history_rules.h"

#include <QFuture>

VersionHistorySheetModel::VersionHistorySheetModel(QObject *parent)
    : GitViewClient(parent)
{ }

void VersionHistorySheetModel::attach(GitPanelViewModel *controller)
{
    m_seenCommits = controller ? controller->state().commits : QList<GitCommit>();
    m_commits.setCommits(m_seenCommits);
    if (controller) {
        connect(controller, &GitPanelViewModel::repositoryChanged, this, &VersionHistorySheetModel::repositoryChanged);
        connect(controller, &GitPanelViewModel::loadingChanged, this, &VersionHistorySheetModel::changed);
    }
    Q_EMIT changed();
}

void VersionHistorySheetModel::repositoryChanged()
{
    const QList<GitCommit> &commits = controller()->state().commits;
    if (commits != m_seenCommits) {
        m_seenCommits = commits;
        m_commits.setCommits(commits);
        m_selectedCommitHash = VersionHistoryRules::selectionAfterChange(m_selectedCommitHash, commits);
    }
    Q_EMIT changed();
}

void VersionHistorySheetModel::selectCommit(const QString &hash)
{
    std::optional<QString> next = hash.isEmpty() ? std::nullopt : std::optional(hash);
    if (next == m_selectedCommitHash)
        return;
    m_selectedCommitHash = std::move(next);
    Q_EMIT changed();
}

bool VersionHistorySheetModel::hasRepository() const
{
    return controller() && controller()->hasRepository();
}

QString VersionHistorySheetModel::repositoryRoot() const
{
    return controller() ? controller()->repositoryRootText() : QString();
}

bool VersionHistorySheetModel::isLoadingGitData() const
{
    return controller() && controller()->isLoadingGitData();
}

bool VersionHistorySheetModel::canGoToSelectedVersion() const
{
    return m_selectedCommitHash && !m_isCheckingOut && hasRepository();
}

void VersionHistorySheetModel::appear()
{
    if (!controller())
        return;
    controller()->refreshGitState();
    if (!m_selectedCommitHash && !m_seenCommits.isEmpty()) {
        m_selectedCommitHash = m_seenCommits.first().hash;
        Q_EMIT changed();
    }
}

void VersionHistorySheetModel::reload()
{
    if (controller())
        controller()->refreshGitState();
}

void VersionHistorySheetModel::goToSelectedVersion()
{
    if (!m_selectedCommitHash || !controller() || m_isCheckingOut)
        return;
    m_isCheckingOut = true;
    m_checkoutError.clear();
    Q_EMIT changed();
    thenWithin(this, controller()->checkoutGitCommit(*m_selectedCommitHash), [this](std::optional<QString> failure) {
        m_isCheckingOut = false;
        if (failure)
            m_checkoutError = *failure;
        Q_EMIT changed();
        if (!failure)
            Q_EMIT dismissRequested();
    });
}

void VersionHistorySheetModel::close()
{
    Q_EMIT dismissRequested();
}
