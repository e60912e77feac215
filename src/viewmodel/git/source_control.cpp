#include "viewmodel/git/source_control.h"

#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"

using namespace Qt::StringLiterals;

SourceControl::SourceControl(const RunActivity &activity, const Conversation &conversation)
    : m_activity(activity)
    , m_conversation(conversation)
{ }

void SourceControl::refreshGitState()
{
    if (m_state.isLoadingGitData.get()) {
        m_state.pendingGitRefreshAfterCurrentLoad = true;
        return;
    }
    const RunActivityState &activity = m_activity.state();
    const bool runActive
        = !activity.activeThreadIDs.get().isEmpty() || !activity.pendingRunByComposingContext.isEmpty();
    const QUuid requestID = QUuid::createUuid();
    m_state.lastGitRefreshRequestID = requestID;
    m_state.pendingGitRefreshAfterCurrentLoad = false;
    m_state.isLoadingGitData.set(true);
    if (!loadRepositorySnapshot) {
        finishGitRefresh(requestID);
        return;
    }
    loadRepositorySnapshot(requestID, m_conversation.currentProjectPath().value_or(QString()),
        runActive ? activeRunCommitLimit : idleCommitLimit);
}

bool SourceControl::finishGitRefresh(const QUuid &requestID)
{
    if (requestID != m_state.lastGitRefreshRequestID)
        return false;
    m_state.isLoadingGitData.set(false);
    if (m_state.pendingGitRefreshAfterCurrentLoad) {
        m_state.pendingGitRefreshAfterCurrentLoad = false;
        refreshGitState();
    }
    return true;
}

void SourceControl::resetAfterSignOut()
{
    GitState &git = m_state;
    git.gitRepositoryRoot.set(std::nullopt);
    git.gitBranchName.set(QString());
    git.gitUnavailableReason.set(u"No Git repository selected."_s);
    git.gitIsGitHubCLIInstalled.set(false);
    git.gitDiffFiles.set({});
    git.isLoadingGitData.set(false);
    git.pendingGitRefreshAfterCurrentLoad = false;
}

void SourceControl::adoptPanelRepository(const std::optional<QString> &root, const QList<GitDiffFile> &diffFiles,
    const QString &branchName, const QString &unavailableReason, bool bulkActionRunning)
{
    if (root != m_state.gitRepositoryRoot.get())
        m_state.gitRepositoryRoot.set(root);
    if (diffFiles != m_state.gitDiffFiles.get())
        m_state.gitDiffFiles.set(diffFiles);
    if (branchName != m_state.gitBranchName.get())
        m_state.gitBranchName.set(branchName);
    if (unavailableReason != m_state.gitUnavailableReason.get())
        m_state.gitUnavailableReason.set(unavailableReason);
    m_state.isPanelBulkActionRunning = bulkActionRunning;
}
