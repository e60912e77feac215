#include "viewmodel/git/git_view_model.h"

#include "viewmodel/base/face_values.h"
#include "viewmodel/window/window_state.h"

using namespace FaceValues;

GitViewModel::GitViewModel(WindowState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
    m_state.git.gitRepositoryRoot.addListener([this] { Q_EMIT gitRepositoryRootChanged(); });
    m_state.git.gitBranchName.addListener([this] { Q_EMIT gitBranchNameChanged(); });
    m_state.git.gitUnavailableReason.addListener([this] { Q_EMIT gitUnavailableReasonChanged(); });
    m_state.git.runDiffLinesByKey.addListener([this] { Q_EMIT runDiffsChanged(); });
    m_state.git.runDiffLoadingKeys.addListener([this] { Q_EMIT runDiffsChanged(); });
    m_state.git.gitIsGitHubCLIInstalled.addListener([this] { Q_EMIT gitIsGitHubCLIInstalledChanged(); });
    m_state.git.isApplyingGitBulkAction.addListener([this] { Q_EMIT isApplyingGitBulkActionChanged(); });
    m_state.git.isLoadingGitData.addListener([this] { Q_EMIT isLoadingGitDataChanged(); });
}

QString GitViewModel::gitRepositoryRoot() const
{
    const auto &v = m_state.git.gitRepositoryRoot.get();
    return v.value_or(QString());
}

QString GitViewModel::gitBranchName() const
{
    const auto &v = m_state.git.gitBranchName.get();
    return v;
}

QString GitViewModel::gitUnavailableReason() const
{
    const auto &v = m_state.git.gitUnavailableReason.get();
    return v;
}

bool GitViewModel::gitIsGitHubCLIInstalled() const
{
    const auto &v = m_state.git.gitIsGitHubCLIInstalled.get();
    return v;
}

bool GitViewModel::isApplyingGitBulkAction() const
{
    const auto &v = m_state.git.isApplyingGitBulkAction.get();
    return v;
}

bool GitViewModel::isLoadingGitData() const
{
    const auto &v = m_state.git.isLoadingGitData.get();
    return v;
}
