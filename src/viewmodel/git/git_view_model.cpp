#include "viewmodel/git/git_view_model.h"

#include "model/raw_enum.h"
#include "viewmodel/base/face_values.h"
#include "viewmodel/git/git_panel_view_model.h"
#include "viewmodel/git/run_changes_controller.h"
#include "viewmodel/git/source_control.h"

using namespace FaceValues;
using namespace Qt::StringLiterals;

GitViewModel::GitViewModel(SourceControl &git, QObject *parent)
    : QObject(parent)
    , m_panel(new GitPanelViewModel(git.state(), git, this))
{ }

bool GitViewModel::isApplyingGitBulkAction() const
{
    return m_runChanges && m_runChanges->state().isApplyingGitBulkAction.get();
}

void GitViewModel::attach(RunChangesController &runChanges)
{
    m_runChanges = &runChanges;
    const RunChangesState &state = runChanges.state();
    state.runDiffLinesByKey.addListener([this] { Q_EMIT runDiffsChanged(); });
    state.runDiffLoadingKeys.addListener([this] { Q_EMIT runDiffsChanged(); });
    state.isApplyingGitBulkAction.addListener([this] { Q_EMIT isApplyingGitBulkActionChanged(); });
    state.diffCopiedKeys.addListener([this] { Q_EMIT diffCopiedKeysChanged(); });
    state.runChangeActionInFlightByRunID.addListener([this] { Q_EMIT runChangeActionsChanged(); });
    state.noticeByRunID.addListener([this] { Q_EMIT runChangeNoticesChanged(); });
}

const QHash<QString, QList<GitDiffLine>> &GitViewModel::runDiffLinesByKey() const
{
    static const QHash<QString, QList<GitDiffLine>> none;
    return m_runChanges ? m_runChanges->state().runDiffLinesByKey.get() : none;
}

const QSet<QString> &GitViewModel::runDiffLoadingKeys() const
{
    static const QSet<QString> none;
    return m_runChanges ? m_runChanges->state().runDiffLoadingKeys.get() : none;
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
    if (!m_runChanges)
        return byRunID;
    const QHash<QString, AgentRunChangeAction> &inFlight = m_runChanges->state().runChangeActionInFlightByRunID.get();
    for (auto it = inFlight.cbegin(); it != inFlight.cend(); ++it)
        byRunID.insert(it.key(), rawValue(it.value()));
    return byRunID;
}

void GitViewModel::dismissRunChangeNotice(const QString &runID)
{
    if (m_runChanges)
        m_runChanges->dismissNotice(runID);
}

QVariantMap GitViewModel::runChangeNotices() const
{
    QVariantMap byRunID;
    if (!m_runChanges)
        return byRunID;
    const QHash<QString, GitActionNotice> &notices = m_runChanges->state().noticeByRunID.get();
    for (auto it = notices.cbegin(); it != notices.cend(); ++it)
        byRunID.insert(it.key(), QVariantMap{ { u"text"_s, it->text }, { u"isFailure"_s, it->isFailure } });
    return byRunID;
}

QStringList GitViewModel::diffCopiedKeys() const
{
    if (!m_runChanges)
        return {};
    const QSet<QString> &keys = m_runChanges->state().diffCopiedKeys.get();
    return QStringList(keys.cbegin(), keys.cend());
}
