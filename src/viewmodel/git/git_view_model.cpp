#include "viewmodel/git/git_view_model.h"

#include "model/raw_enum.h"
#include "viewmodel/base/face_values.h"
#include "viewmodel/git/run_changes_controller.h"
#include "viewmodel/state/window_state.h"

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
    m_state.git.runDiffLinesByKey.addListener([this] { Q_EMIT runDiffsChanged(); });
    m_state.git.runDiffLoadingKeys.addListener([this] { Q_EMIT runDiffsChanged(); });
    m_state.git.diffCopiedKeys.addListener([this] { Q_EMIT diffCopiedKeysChanged(); });
    m_state.git.runChangeActionInFlightByRunID.addListener([this] { Q_EMIT runChangeActionsChanged(); });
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

void GitViewModel::attach(RunChangesController &runChanges)
{
    m_runChanges = &runChanges;
}

const QHash<QString, QList<GitDiffLine>> &GitViewModel::runDiffLinesByKey() const
{
    return m_state.git.runDiffLinesByKey.get();
}

const QSet<QString> &GitViewModel::runDiffLoadingKeys() const
{
    return m_state.git.runDiffLoadingKeys.get();
}

void GitViewModel::loadRunFileDiff(
    const QString &runID, const QString &path, const QString &baselineRef, const QString &finalRef)
{
    const auto ref = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
    if (m_runChanges)
        m_runChanges->loadRunFileDiff(runID, path, ref(baselineRef), ref(finalRef));
}

void GitViewModel::copyRunFileDiff(const QString &runID, const QString &path)
{
    if (m_runChanges)
        m_runChanges->copyRunFileDiff(runID, path);
}

void GitViewModel::applyRunChangeAction(const QString &action, const QString &runID)
{
    const std::optional<AgentRunChangeAction> parsed = fromRawValue<AgentRunChangeAction>(action);
    if (m_runChanges && parsed)
        m_runChanges->applyRunChangeAction(*parsed, runID);
}

QVariantMap GitViewModel::runChangeActionsInFlight() const
{
    QVariantMap byRunID;
    const QHash<QString, AgentRunChangeAction> &inFlight = m_state.git.runChangeActionInFlightByRunID.get();
    for (auto it = inFlight.cbegin(); it != inFlight.cend(); ++it)
        byRunID.insert(it.key(), rawValue(it.value()));
    return byRunID;
}

QStringList GitViewModel::diffCopiedKeys() const
{
    const QSet<QString> &keys = m_state.git.diffCopiedKeys.get();
    return QStringList(keys.cbegin(), keys.cend());
}
