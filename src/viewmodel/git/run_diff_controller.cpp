#include "viewmodel/git/run_diff_controller.h"

#include "git/git_repository_service.h"
#include "model/message_text.h"
#include "model/plain_text.h"
#include "model/run_log.h"
#include "model/uuid_text.h"
#include "platform/clock.h"
#include "runs/edited_files.h"
#include "storage/agent_run_store.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/runs/run_edit_tracker.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/services.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The record's edited files at its end: from its "Edited" log lines (with the full paths the
// record knows), else its own counted files, else what the snapshots show changed.
QList<AgentRunEditedFile> finalEditedFiles(
    const AgentRunRecord &record, const std::function<QList<AgentRunEditedFile>()> &fromSnapshots)
{
    const QList<AgentRunEditedFile> logged = RunLog::editedFilesFromLog(record.logEntries);
    if (!logged.isEmpty()) {
        QList<AgentRunEditedFile> files;
        for (AgentRunEditedFile file : logged) {
            const QString name = file.path.toLower();
            const auto known = std::find_if(
                record.editedFiles.cbegin(), record.editedFiles.cend(), [&name](const AgentRunEditedFile &tracked) {
                    return QFileInfo(tracked.path).fileName().toLower() == name;
                });
            if (known != record.editedFiles.cend() && known->path.startsWith(u'/'))
                file.path = known->path;
            files.append(file);
        }
        return files;
    }
    const AgentRunSummary counted = AgentRunSummary::fromEditedFiles(record.editedFiles);
    if (!record.editedFiles.isEmpty() && (counted.additions > 0 || counted.deletions > 0))
        return record.editedFiles;
    if (QList<AgentRunEditedFile> snapshots = fromSnapshots(); !snapshots.isEmpty())
        return snapshots;
    return record.editedFiles;
}

} // namespace

RunDiffController::RunDiffController(Runs &runs, const RunActivity &activity, const Conversation &conversation,
    const Messages &messages, const Services &services, QObject *window)
    : m_runs(runs)
    , m_activity(activity)
    , m_conversation(conversation)
    , m_messages(messages)
    , m_services(services)
    , m_window(window)
{
    // A reload may bring a run's card from its stored record as it was before a ref came.
    QObject::connect(&m_messages, &Messages::changed, window, [this] {
        if (!m_messages.lastChangeWasStreamed())
            applyKeptRefsToShownCards();
    });
}

void RunDiffController::recordRunDiffRef(const QUuid &runID, const QString &projectPath, bool final)
{
    const QString folder = projectPath.trimmed();
    if (folder.isEmpty())
        return;
    // The run may be gone when the ref comes: its session is taken now, for its stored record.
    std::optional<QString> sessionID;
    if (const Run *run = m_runs.run(runID)) {
        sessionID = run->activeAgentRun ? PlainText::nonBlankTrimmed(run->activeAgentRun->sessionID) : std::nullopt;
        if (!sessionID)
            sessionID = PlainText::nonBlankTrimmed(run->pendingRunSessionID);
    }
    BackgroundJob::run(
        m_window,
        [folder]() -> std::optional<QString> {
            const auto ref = GitRepositoryService::captureWorkingTreeRef(folder);
            return ref ? PlainText::nonBlankTrimmed(*ref) : std::nullopt;
        },
        [this, runID, folder, final, sessionID](const std::optional<QString> &ref) {
            if (!ref)
                return;
            m_runs.keepDiffRef(runID, *ref, final);
            const std::optional<QString> baselineRef = final ? std::nullopt : ref;
            const std::optional<QString> finalRef = final ? ref : std::nullopt;
            const KeptRefs refs = keepRefs(runID, { baselineRef, finalRef, folder, sessionID });
            if (holdsRunRecord(runID)) {
                applyRunDiffRefsToRecord(runID, baselineRef, finalRef, folder);
                return;
            }
            // Between the run's end and its thread's list (a new chat's hand-off, another thread
            // picked meanwhile): the stored record gets the ref now, the card when it is shown.
            storeKeptRefs(runID, refs);
        });
}

RunDiffController::KeptRefs RunDiffController::keepRefs(const QUuid &runID, const KeptRefs &refs)
{
    if (!m_refsByRun.contains(runID)) {
        m_keptRunOrder.append(runID);
        if (m_keptRunOrder.size() > keptRunLimit)
            m_refsByRun.remove(m_keptRunOrder.takeFirst());
    }
    KeptRefs &kept = m_refsByRun[runID];
    kept.baselineRef = refs.baselineRef ? refs.baselineRef : kept.baselineRef;
    kept.finalRef = refs.finalRef ? refs.finalRef : kept.finalRef;
    kept.projectPath = refs.projectPath ? refs.projectPath : kept.projectPath;
    kept.sessionID = refs.sessionID ? refs.sessionID : kept.sessionID;
    return kept;
}

bool RunDiffController::holdsRunRecord(const QUuid &runID) const
{
    if (const Run *run = m_runs.run(runID); run && run->activeAgentRun)
        return true;
    const QString id = UuidText::text(runID);
    return std::ranges::any_of(m_messages.list(), [&id](const ChatMessage &message) {
        const AgentRunRecord *shown = message.agentRun();
        return shown && shown->runID.compare(id, Qt::CaseInsensitive) == 0;
    });
}

void RunDiffController::storeKeptRefs(const QUuid &runID, const KeptRefs &refs)
{
    const std::shared_ptr<AgentRunStore> store = m_services.agentRunStore;
    if (!refs.sessionID || !store || !AgentRunStore::isValidKey(*refs.sessionID))
        return;
    BackgroundJob::run(
        m_window, [store, key = *refs.sessionID] { return store->loadRuns(key).result(); },
        [this, store, runID, refs](QList<AgentRunRecord> records) {
            if (holdsRunRecord(runID))
                return;
            const QString id = UuidText::text(runID);
            for (AgentRunRecord &record : records) {
                if (record.runID.compare(id, Qt::CaseInsensitive) == 0
                    && mergeRunDiffRefs(record, refs.baselineRef, refs.finalRef))
                    store->upsert(std::move(record), *refs.sessionID);
            }
        });
}

void RunDiffController::applyKeptRefsToShownCards()
{
    if (m_refsByRun.isEmpty() || m_applyingKeptRefs)
        return;
    QList<QUuid> lacking;
    for (const ChatMessage &message : m_messages.list()) {
        const AgentRunRecord *shown = message.agentRun();
        if (!shown)
            continue;
        const auto kept = m_refsByRun.constFind(QUuid::fromString(shown->runID));
        if (kept != m_refsByRun.cend()
            && ((kept->baselineRef && !shown->diffBaselineRef) || (kept->finalRef && !shown->diffFinalRef)))
            lacking.append(kept.key());
    }
    m_applyingKeptRefs = true;
    for (const QUuid &runID : std::as_const(lacking)) {
        const KeptRefs refs = m_refsByRun.value(runID);
        applyRunDiffRefsToRecord(runID, refs.baselineRef, refs.finalRef, refs.projectPath);
    }
    m_applyingKeptRefs = false;
}

void RunDiffController::recordFinalRunDiffRef(const QUuid &runID)
{
    if (const Run *run = m_runs.run(runID); run && run->projectPath)
        recordRunDiffRef(runID, *run->projectPath, true);
}

void RunDiffController::resetRunDiffRefsIfIdle()
{
    const RunActivityState &activity = m_activity.state();
    if (!activity.activeThreadIDs.get().isEmpty() || !activity.pendingRunByComposingContext.isEmpty())
        return;
    for (const QUuid &runID : m_runs.state().fileTrackingByRunID.keys())
        m_runs.dropDiffRefs(runID);
}

void RunDiffController::forgetHydrations()
{
    m_hydratingRunIDs.clear();
}

bool RunDiffController::mergeRunDiffRefs(
    AgentRunRecord &record, const std::optional<QString> &baselineRef, const std::optional<QString> &finalRef)
{
    bool changed = false;
    if (baselineRef && record.diffBaselineRef != baselineRef) {
        record.diffBaselineRef = baselineRef;
        changed = true;
    }
    if (finalRef && record.diffFinalRef != finalRef) {
        record.diffFinalRef = finalRef;
        changed = true;
    }
    return changed;
}

void RunDiffController::applyRunDiffRefsToRecord(const QUuid &runID, const std::optional<QString> &baselineRef,
    const std::optional<QString> &finalRef, const std::optional<QString> &projectPath)
{
    const std::optional<AgentRunRecord> changed = updateRunRecord(
        UuidText::text(runID), [&](AgentRunRecord &record) { return mergeRunDiffRefs(record, baselineRef, finalRef); });
    if (!changed || !changed->finishedAt || !changed->diffBaselineRef || !changed->diffFinalRef)
        return;
    startSnapshotDiffHydration(runID, *changed, projectPath);
    m_runs.dropDiffRefs(runID);
}

void RunDiffController::startSnapshotDiffHydration(
    const QUuid &runID, const AgentRunRecord &record, const std::optional<QString> &projectPath)
{
    if (!record.finishedAt)
        return;
    const QSet<QString> keys = RunLog::editedPathKeysFromLog(record.logEntries);
    if (keys.isEmpty())
        return;
    const AgentRunSummary counted = AgentRunSummary::fromEditedFiles(record.editedFiles);
    if (!record.editedFiles.isEmpty() && (counted.additions >= 1 || counted.deletions >= 1))
        return;
    const std::optional<QString> baseline = PlainText::nonBlankTrimmed(record.diffBaselineRef);
    const std::optional<QString> final = PlainText::nonBlankTrimmed(record.diffFinalRef);
    if (!baseline || !final || *baseline == *final)
        return;
    std::optional<QString> folder = projectPath;
    if (!folder) {
        if (const Run *run = m_runs.run(runID); run && run->projectPath)
            folder = run->projectPath;
        else if (const auto &thread = m_conversation.state().selectedThread.get())
            folder = thread->projectPath;
    }
    folder = PlainText::nonBlankTrimmed(folder);
    if (!folder || m_hydratingRunIDs.contains(runID))
        return;
    m_hydratingRunIDs.insert(runID);
    BackgroundJob::run(
        m_window,
        [folder = *folder, baseline = *baseline, final = *final, keys] {
            QList<AgentRunEditedFile> files;
            const auto changed = GitRepositoryService::diffFilesBetweenRefs(folder, baseline, final);
            if (!changed)
                return files;
            for (const GitDiffFile &file : *changed) {
                if (!EditedFiles::pathMatchesEditedPaths(file.path, keys))
                    continue;
                const qint64 additions = std::max<qint64>(0, file.additions);
                const qint64 deletions = std::max<qint64>(0, file.deletions);
                files.append({ file.path, additions, deletions, additions + deletions > RunLog::inlineRenderLimit });
            }
            return files;
        },
        [this, runID](const QList<AgentRunEditedFile> &files) {
            m_hydratingRunIDs.remove(runID);
            applyHydratedEditedFiles(files, runID);
        });
}

void RunDiffController::hydrateSnapshotDiffs(
    const QList<AgentRunRecord> &records, const std::optional<QString> &projectPath)
{
    for (const AgentRunRecord &record : records) {
        const QUuid runID = QUuid::fromString(record.runID);
        if (record.finishedAt && record.editedFiles.isEmpty() && !runID.isNull())
            startSnapshotDiffHydration(runID, record, projectPath);
    }
}

void RunDiffController::applyHydratedEditedFiles(const QList<AgentRunEditedFile> &files, const QUuid &runID)
{
    const AgentRunSummary summary = AgentRunSummary::fromEditedFiles(files);
    if (files.isEmpty() || summary.files < 1)
        return;
    updateRunRecord(UuidText::text(runID), [&](AgentRunRecord &record) {
        if (!EditedFiles::shouldReplaceEditedFiles(
                record.editedFiles, summary.files, summary.additions, summary.deletions))
            return false;
        record.editedFiles = files;
        record.fileSummary = summary;
        return true;
    });
}

std::optional<AgentRunRecord> RunDiffController::updateRunRecord(
    const QString &runIDText, const std::function<bool(AgentRunRecord &)> &change, bool matchRecordID)
{
    const QUuid runID = QUuid::fromString(runIDText);
    if (const Run *run = m_runs.run(runID); !runID.isNull() && run && run->activeAgentRun) {
        AgentRunRecord record = *run->activeAgentRun;
        if (change(record)) {
            m_runs.replaceRecord(runID, record);
            m_runs.showRecord(
                record, m_activity.composingContextOfRun(runID), record.status == AgentRunStatus::Running);
            saveRecord(record);
            return record;
        }
    }
    const QString id = runIDText.trimmed();
    for (const ChatMessage &message : m_messages.list()) {
        const AgentRunRecord *shown = message.agentRun();
        if (!shown
            || (shown->runID.compare(id, Qt::CaseInsensitive) != 0
                && !(matchRecordID && shown->id.compare(id, Qt::CaseInsensitive) == 0)))
            continue;
        AgentRunRecord record = *shown;
        if (!change(record))
            return std::nullopt;
        const ConversationState &conversation = m_conversation.state();
        const std::optional<QUuid> context
            = conversation.isComposingNewThread.get() ? conversation.activeComposingContextID.get() : std::nullopt;
        m_runs.showRecord(record, context, false);
        saveRecord(record);
        return record;
    }
    return std::nullopt;
}

void RunDiffController::saveRecord(const AgentRunRecord &record)
{
    const std::optional<QString> key = PlainText::nonBlankTrimmed(record.sessionID);
    if (key && m_services.agentRunStore && AgentRunStore::isValidKey(*key))
        m_services.agentRunStore->upsert(record, *key);
}

void RunDiffController::finalizeRunFileEdits(const QUuid &runID, AgentRunStatus status,
    const std::optional<QString> &resultText, const std::optional<QString> &failureText,
    const std::optional<QUuid> &composingContextID)
{
    const Run *run = m_runs.run(runID);
    if (!run || !run->activeAgentRun || run->activeAgentRun->finishedAt)
        return;
    AgentRunRecord record = *run->activeAgentRun;
    const QDateTime now = m_services.clock->now();
    record.finishedAt = now;
    record.durationSeconds = std::max(0.0, double(record.startedAt.msecsTo(now)) / 1000.0);
    record.status = status;

    m_runs.settlePendingEdits(runID, record);

    if (status == AgentRunStatus::Completed)
        setCurrentActivity(AgentActivityLabel::Summarizing, record);
    if (const auto result = PlainText::nonBlankTrimmed(resultText); result && record.finalSummary.trimmed().isEmpty())
        record.finalSummary = *result;
    if (const auto failure = PlainText::nonBlankTrimmed(failureText)) {
        RunLog::appendRunLogEntry(record, AgentRunLogKind::Stderr, *failure);
        if (record.finalSummary.trimmed().isEmpty())
            record.finalSummary = *failure;
    }
    record.finalSummary = MessageText::collapseRepeatedText(MessageText::stripWritingDirective(record.finalSummary));

    const RunEditTracker &edits = m_runs.edits();
    record.editedFiles = finalEditedFiles(record, [&] { return edits.editedFilesFromSnapshots(runID); });
    edits.settleCreatedFiles(runID, record.editedFiles);
    record.fileSummary = AgentRunSummary::fromEditedFiles(record.editedFiles);

    const RunFileTracking kept = m_runs.state().fileTrackingByRunID.value(runID);
    if (!record.diffBaselineRef)
        record.diffBaselineRef = PlainText::nonBlankTrimmed(kept.diffBaselineRef.value_or(QString()));
    if (!record.diffFinalRef)
        record.diffFinalRef = PlainText::nonBlankTrimmed(kept.diffFinalRef.value_or(QString()));

    const QHash<QString, QList<GitDiffLine>> rows = edits.snapshotInlineDiffLinesByPath(runID, record.editedFiles);
    if (!rows.isEmpty()) {
        if (!record.persistedInlineDiffLinesByPath)
            record.persistedInlineDiffLinesByPath.emplace();
        record.persistedInlineDiffLinesByPath->insert(rows);
    }
    const QHash<QString, FileUndoSnapshot> snapshots = edits.preEditUndoSnapshots(runID);
    if (!snapshots.isEmpty()) {
        if (!record.persistedPreEditSnapshotsByPath)
            record.persistedPreEditSnapshotsByPath.emplace();
        record.persistedPreEditSnapshotsByPath->insert(snapshots);
    }
    if (record.finalSummary.trimmed().isEmpty() && !record.editedFiles.isEmpty()) {
        const AgentRunSummary counted = AgentRunSummary::fromEditedFiles(record.editedFiles);
        record.finalSummary = editedFilesSummaryText(record.editedFiles, counted.additions, counted.deletions);
    }
    if (run->pendingRunSessionID)
        record.sessionID = run->pendingRunSessionID;
    if (run->pendingAssistantMessageID)
        record.assistantMessageID = run->pendingAssistantMessageID;
    // The finished record is shown as it is saved: the thread read back from its files then brings
    // the same record, and its card (a row of the page, a bubble) is not drawn anew.
    record = AgentRunStore::storedForm(std::move(record));
    const std::optional<QString> projectPath = run->projectPath;

    m_runs.adoptFinalRecord(runID, record, composingContextID);
    if (record.editedFiles.isEmpty() && PlainText::nonBlankTrimmed(record.diffBaselineRef)
        && PlainText::nonBlankTrimmed(record.diffFinalRef))
        startSnapshotDiffHydration(runID, record, projectPath);
    saveRecord(record);
}

std::optional<AgentRunRecord> RunDiffController::updateAgentRunRecordAfterDiffLoad(
    const QString &runID, const QString &path, const QList<GitDiffLine> &lines)
{
    return updateRunRecord(
        runID,
        [&](AgentRunRecord &record) {
            EditedFiles::storeInlineDiffLines(record, path, lines);
            return true;
        },
        true);
}

std::optional<AgentRunRecord> RunDiffController::updateAgentRunRecordAfterChangeAction(
    const QString &runID, bool undone)
{
    return updateRunRecord(
        runID,
        [undone](AgentRunRecord &record) {
            record.wereChangesUndone = undone;
            return true;
        },
        true);
}
