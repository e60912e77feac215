#include "viewmodel/git/run_changes_controller.h"

#include "git/run_changes.h"
#include "git/run_file_diffs.h"
#include "runs/edited_files.h"
#include "runs/run_keys.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/git/run_diff_controller.h"
#include "viewmodel/git/source_control.h"
#include "viewmodel/lookups/current_run_record.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/runs/run_edit_tracker.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"

namespace {

std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return text->trimmed();
}

} // namespace

RunChangesController::RunChangesController(Session &session, const Messages &messages, const Runs &runs,
    RunDiffController &diffs, SourceControl &git, const Services &services, QObject *window)
    : m_session(session)
    , m_messages(messages)
    , m_runs(runs)
    , m_diffs(diffs)
    , m_git(git)
    , m_services(services)
    , m_window(window)
    , m_copiedMarks(*services.clock, [this] { m_state.diffCopiedKeys.set(m_copiedMarks.keys()); })
{ }

void RunChangesController::adoptCreatedFileDiff(
    const QString &runID, const QString &path, const QList<GitDiffLine> &rows)
{
    storeRunDiffLines(RunKeys::trimmedPairKey(runID, path), rows);
}

void RunChangesController::forgetRunDiffs()
{
    m_state.runDiffLinesByKey.set({});
    m_state.runDiffLoadingKeys.set({});
}

void RunChangesController::resetAfterSignOut()
{
    forgetRunDiffs();
    m_state.isApplyingGitBulkAction.set(false);
    m_state.noticeByRunID.set({});
}

std::optional<AgentRunRecord> RunChangesController::runRecord(const QString &runID) const
{
    const QString id = runID.trimmed();
    return id.isEmpty() ? std::nullopt : currentRunRecord(m_runs.state(), m_messages.list(), id);
}

std::optional<QList<GitDiffLine>> RunChangesController::persistedRunDiffLines(
    const QString &runID, const QString &path) const
{
    const std::optional<AgentRunRecord> record = runRecord(runID);
    return record ? EditedFiles::persistedInlineDiffLines(path, *record) : std::nullopt;
}

void RunChangesController::storeRunDiffLines(const QString &key, const QList<GitDiffLine> &lines)
{
    m_state.runDiffLinesByKey.modify([&](QHash<QString, QList<GitDiffLine>> &byKey) { byKey.insert(key, lines); });
}

void RunChangesController::loadRunFileDiff(const QString &runID, const QString &path,
    const std::optional<QString> &baselineRef, const std::optional<QString> &finalRef)
{
    const QString id = runID.trimmed();
    const QString file = path.trimmed();
    if (id.isEmpty() || file.isEmpty())
        return;
    const QString key = RunFileDiffs::runFileKey(id, file);
    if (!m_state.runDiffLinesByKey.get().value(key).isEmpty() || m_state.runDiffLoadingKeys.get().contains(key))
        return;
    if (auto stored = persistedRunDiffLines(id, file); stored && !stored->isEmpty())
        return storeRunDiffLines(key, *stored);
    if (auto fromSnapshot = m_runs.edits().snapshotDiffLines(id, file); fromSnapshot && !fromSnapshot->isEmpty())
        return storeRunDiffLines(key, *fromSnapshot);
    const GitRepositoryView &git = m_git.state().repository.get();
    const std::optional<QString> root = git.repositoryRoot;
    if (!root)
        return;
    const QString gitPath = RunFileDiffs::repositoryRelativeDiffPath(file, *root, git.diffFiles);
    m_state.runDiffLoadingKeys.modify([&](QSet<QString> &keys) { keys.insert(key); });
    BackgroundJob::run(
        m_window,
        [root = *root, gitPath, baseline = trimmedOrNone(baselineRef), final = trimmedOrNone(finalRef)] {
            return RunFileDiffs::loadRows(root, gitPath, baseline, final);
        },
        [this, key, id, file](const std::expected<QList<GitDiffLine>, GitRepositoryService::ErrorType> &rows) {
            m_state.runDiffLoadingKeys.modify([&](QSet<QString> &keys) { keys.remove(key); });
            if (rows && !rows->isEmpty()) {
                storeRunDiffLines(key, *rows);
                m_diffs.updateAgentRunRecordAfterDiffLoad(id, file, *rows);
                return;
            }
            // A failure is not shown: the snapshot's rows, else an empty diff asked for again later.
            const auto fromSnapshot = m_runs.edits().snapshotDiffLines(id, file);
            storeRunDiffLines(key, fromSnapshot.value_or(QList<GitDiffLine>()));
        });
}

void RunChangesController::copyRunFileDiff(const QString &runID, const QString &path)
{
    const std::optional<AgentRunRecord> record = runRecord(runID);
    const std::optional<QString> scope = runID.trimmed().isEmpty() ? std::nullopt : std::optional(runID);
    auto task = RunFileDiffs::prepareCopy(m_git.state().repository.get().repositoryRoot, path, scope,
        record ? record->diffBaselineRef : std::nullopt, record ? record->diffFinalRef : std::nullopt,
        m_state.diffCopyLoadingKeys.get());
    const QString id = runID.trimmed();
    if (!task) {
        if (task.error())
            report(id, *task.error(), true);
        return;
    }
    m_state.diffCopyLoadingKeys.modify([&](QSet<QString> &keys) { keys.insert(task->key); });
    dismissNotice(id);
    m_session.showStatus(RunFileDiffs::copyProgressText);
    BackgroundJob::run(
        m_window, [task = *task] { return RunFileDiffs::copyText(task); },
        [this, task = *task, id](const std::expected<QString, GitRepositoryService::ErrorType> &text) {
            m_state.diffCopyLoadingKeys.modify([&](QSet<QString> &keys) { keys.remove(task.key); });
            const RunFileDiffs::CopyOutcome outcome = RunFileDiffs::finishCopy(task, text);
            if (!outcome.clipboardText) {
                report(id, outcome.statusText.value_or(QString()), true);
                return;
            }
            const RunFileDiffs::PasteboardOutcome copied = RunFileDiffs::copyToPasteboard(*outcome.clipboardText,
                outcome.successText, [this](const QString &plain) { return m_services.clipboard->write(plain); });
            report(id, copied.statusText, !copied.copied);
            if (copied.copied)
                m_copiedMarks.mark(task.key);
        });
}

void RunChangesController::applyRunChangeAction(AgentRunChangeAction action, const QString &runID)
{
    const std::optional<AgentRunRecord> record = runRecord(runID);
    if (!record)
        return;
    const GitRepositoryView &git = m_git.state().repository.get();
    const std::optional<RunChanges::Plan> plan = RunChanges::plan(action, *record, git.repositoryRoot,
        m_state.isApplyingGitBulkAction.get() || git.isApplyingBulkAction,
        m_state.runChangeActionInFlightByRunID.get());
    if (!plan)
        return;
    m_state.isApplyingGitBulkAction.set(true);
    m_state.runChangeActionInFlightByRunID.modify(
        [&](QHash<QString, AgentRunChangeAction> &inFlight) { inFlight.insert(plan->runID, action); });
    dismissNotice(plan->runID);
    m_session.showStatus(RunChanges::progressText(action));
    BackgroundJob::run(
        m_window, [plan = *plan] { return RunChanges::apply(plan); },
        [this, plan = *plan](const std::expected<RunChanges::Applied, RunChanges::RunChangeError> &result) {
            m_state.isApplyingGitBulkAction.set(false);
            m_state.runChangeActionInFlightByRunID.modify(
                [&](QHash<QString, AgentRunChangeAction> &inFlight) { inFlight.remove(plan.runID); });
            if (result)
                m_diffs.updateAgentRunRecordAfterChangeAction(plan.runID, plan.action == AgentRunChangeAction::Undo);
            report(plan.runID, RunChanges::finishedStatusText(plan, result), !result);
            if (result)
                m_git.refreshGitState();
        });
}

void RunChangesController::dismissNotice(const QString &runID)
{
    if (m_state.noticeByRunID.get().contains(runID))
        m_state.noticeByRunID.modify([&](QHash<QString, GitActionNotice> &notices) { notices.remove(runID); });
}

void RunChangesController::report(const QString &runID, const QString &text, bool isFailure)
{
    m_session.showStatus(text);
    if (!runID.isEmpty())
        m_state.noticeByRunID.modify([&](QHash<QString, GitActionNotice> &notices) {
            notices.insert(runID, { text, isFailure });
        });
}
