#include "viewmodel/runs/run_edit_tracker.h"

#include "model/line_changes.h"
#include "model/run_log.h"
#include "model/uuid_text.h"
#include "runs/edited_files.h"
#include "runs/file_reads.h"
#include "runs/path_names.h"
#include "runs/run_narrative.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/runs/run_table_state.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype observedPathLimit = 512;
constexpr qsizetype inlineRowLimit = 1200;

FileTextSnapshot readSnapshot(const QString &path)
{
    return { QFileInfo::exists(path), FileReads::readUtf8File(path) };
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

bool isTooLargeToRenderInline(qint64 additions, qint64 deletions)
{
    return additions + deletions > RunLog::inlineRenderLimit;
}

} // namespace

RunEditTracker::RunEditTracker(RunTableState &state, const Conversation &conversation)
    : m_state(state)
    , m_conversation(conversation)
{ }

void RunEditTracker::recordObservedFilePaths(const QString &text, const QUuid &runID)
{
    const QStringList tokens = RunNarrative::extractFilePathMentions(text);
    if (tokens.isEmpty())
        return;
    RunFileTracking &tracking = m_state.fileTrackingByRunID[runID];
    for (const QString &token : tokens) {
        if (tracking.observedFilePathSet.contains(token))
            continue;
        tracking.observedFilePathSet.insert(token);
        tracking.observedFilePaths.append(token);
    }
    if (const qsizetype excess = tracking.observedFilePaths.size() - observedPathLimit; excess > 0) {
        for (qsizetype i = 0; i < excess; ++i)
            tracking.observedFilePathSet.remove(tracking.observedFilePaths.at(i));
        tracking.observedFilePaths.remove(0, excess);
    }
}

std::optional<QString> RunEditTracker::resolveObservedFilePath(
    const QString &path, const QUuid &runID, const std::optional<QString> &projectFolder) const
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.startsWith(u'/') || trimmed.startsWith(u'~')) {
        const QString expanded = PathNames::expandingTilde(trimmed);
        return expanded.isEmpty() ? std::nullopt : std::optional(expanded);
    }
    const QString name = fileName(trimmed).toLower();
    const auto tracking = m_state.fileTrackingByRunID.constFind(runID);
    if (!name.isEmpty() && tracking != m_state.fileTrackingByRunID.cend()) {
        for (auto it = tracking->observedFilePaths.crbegin(); it != tracking->observedFilePaths.crend(); ++it) {
            if (fileName(*it).toLower() == name)
                return *it;
        }
    }
    if (projectFolder && !projectFolder->trimmed().isEmpty())
        return QDir::cleanPath(*projectFolder + u'/' + trimmed);
    return std::nullopt;
}

void RunEditTracker::capturePreEditSnapshot(const QString &path, const QUuid &runID)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return;
    QHash<QString, FileTextSnapshot> &snapshots = m_state.fileTrackingByRunID[runID].preEditFileSnapshots;
    if (!snapshots.contains(trimmed))
        snapshots.insert(trimmed, readSnapshot(trimmed));
}

void RunEditTracker::storePreEditSnapshot(const QString &path, const FileUndoSnapshot &snapshot, const Run &run)
{
    QHash<QString, FileTextSnapshot> &snapshots = m_state.fileTrackingByRunID[run.runID].preEditFileSnapshots;
    if (const auto held = snapshots.constFind(path); held != snapshots.cend()) {
        if (run.directEditCountedPaths.contains(path) || (snapshot.exists && !snapshot.text && held->text))
            return;
    }
    snapshots.insert(path, snapshot);
}

void RunEditTracker::recordFileEdit(Run &run, AgentRunRecord &record)
{
    const auto tracking = m_state.fileTrackingByRunID.constFind(run.runID);
    if (run.pendingEditingPaths.isEmpty() || tracking == m_state.fileTrackingByRunID.cend()
        || tracking->preEditFileSnapshots.isEmpty())
        return;
    const QHash<QString, FileTextSnapshot> &snapshots = tracking->preEditFileSnapshots;
    QSet<QString> settled;
    for (const QString &path : std::as_const(run.pendingEditingPaths)) {
        if (run.directEditCountedPaths.contains(path)) {
            settled.insert(path);
            continue;
        }
        const auto snapshot = snapshots.constFind(path);
        if (snapshot == snapshots.cend())
            continue;
        const FileTextSnapshot current = readSnapshot(path);
        if (current == *snapshot)
            continue; // the announced edit is not on disk yet
        const auto counts = LineChanges::counts(
            snapshot->exists ? snapshot->text : std::nullopt, current.exists ? current.text : std::nullopt);
        const qint64 additions = counts ? counts->additions : 0;
        const qint64 deletions = counts ? counts->deletions : 0;
        if (additions < 1 && deletions < 1)
            continue;
        RunLog::appendRunLogEntry(
            record, AgentRunLogKind::Milestone, RunLog::editedLogLine(path, additions, deletions));
        const bool listed = std::any_of(record.editedFiles.cbegin(), record.editedFiles.cend(),
            [&path](const AgentRunEditedFile &file) { return file.path == path; });
        if (!listed)
            record.editedFiles.append({ path, additions, deletions, isTooLargeToRenderInline(additions, deletions) });
        settled.insert(path);
    }
    run.pendingEditingPaths.subtract(settled);
}

QList<GitDiffLine> RunEditTracker::recordFileEditDiff(Run &run, AgentRunRecord &record, const QString &path,
    qint64 additions, qint64 deletions, const std::optional<QString> &createdContent, bool logLine)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty() || (additions < 1 && deletions < 1))
        return {};
    // A file this run created stays created however the run edits it after: its entry counts its
    // lines now, all added (the log line still says what this edit did).
    const std::optional<QString> created
        = createdContent && !createdContent->isEmpty() ? createdContent : createdFileText(run.runID, trimmed);
    qint64 fileAdditions = additions;
    qint64 fileDeletions = deletions;
    QList<GitDiffLine> createdRows;
    if (created && !created->isEmpty()) {
        if (!createdContent) {
            fileAdditions = LineChanges::counts(std::nullopt, created)->additions;
            fileDeletions = 0;
        }
        createdRows = EditedFiles::inlineDiffLines(std::nullopt, created, inlineRowLimit);
        if (!createdRows.isEmpty()) {
            if (!record.persistedInlineDiffLinesByPath)
                record.persistedInlineDiffLinesByPath.emplace();
            record.persistedInlineDiffLinesByPath->insert(trimmed, createdRows);
        }
    }
    const bool replaces = !run.directEditCountedPaths.contains(trimmed) || created;
    run.directEditCountedPaths.insert(trimmed);
    run.pendingEditingPaths.remove(trimmed);
    const auto found = std::find_if(record.editedFiles.begin(), record.editedFiles.end(),
        [&trimmed](const AgentRunEditedFile &file) { return file.path == trimmed; });
    if (found != record.editedFiles.end()) {
        found->additions = replaces ? fileAdditions : found->additions + fileAdditions;
        found->deletions = replaces ? fileDeletions : found->deletions + fileDeletions;
        found->tooLargeToRenderInline = isTooLargeToRenderInline(found->additions, found->deletions);
    } else {
        record.editedFiles.append(
            { trimmed, fileAdditions, fileDeletions, isTooLargeToRenderInline(fileAdditions, fileDeletions) });
    }
    if (logLine)
        RunLog::appendRunLogEntry(
            record, AgentRunLogKind::Milestone, RunLog::editedLogLine(trimmed, additions, deletions));
    return createdRows;
}

std::optional<QString> RunEditTracker::runProjectFolder(const QUuid &runID) const
{
    const auto run = m_state.runs.constFind(runID);
    if (run != m_state.runs.cend() && run->projectPath)
        return run->projectPath;
    if (const auto &thread = m_conversation.state().selectedThread.get())
        return thread->projectPath;
    return std::nullopt;
}

std::optional<QString> RunEditTracker::snapshotKey(
    const QUuid &runID, const QString &path, const QHash<QString, FileUndoSnapshot> &snapshots) const
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (snapshots.contains(trimmed))
        return trimmed;
    const QString expanded = PathNames::expandingTilde(trimmed);
    if (snapshots.contains(expanded))
        return expanded;
    const std::optional<QString> project = runProjectFolder(runID);
    if (expanded.startsWith(u'/')) {
        if (const QString standard = QDir::cleanPath(expanded); snapshots.contains(standard))
            return standard;
    } else if (project) {
        if (const QString joined = QDir::cleanPath(*project + u'/' + expanded); snapshots.contains(joined))
            return joined;
    }
    if (const auto resolved = resolveObservedFilePath(expanded, runID, project);
        resolved && snapshots.contains(*resolved))
        return resolved;
    const QString name = fileName(expanded).toLower();
    std::optional<QString> only;
    for (auto it = snapshots.cbegin(); it != snapshots.cend(); ++it) {
        if (fileName(it.key()).toLower() != name)
            continue;
        if (only)
            return std::nullopt; // two snapshots of that name: none of them
        only = it.key();
    }
    return only;
}

std::optional<QList<GitDiffLine>> RunEditTracker::snapshotDiffLines(const QString &runID, const QString &path) const
{
    const QUuid id = QUuid::fromString(runID);
    if (id.isNull())
        return std::nullopt;
    const auto tracking = m_state.fileTrackingByRunID.constFind(id);
    if (tracking == m_state.fileTrackingByRunID.cend() || tracking->preEditFileSnapshots.isEmpty())
        return std::nullopt;
    const std::optional<QString> key = snapshotKey(id, path, tracking->preEditFileSnapshots);
    if (!key)
        return std::nullopt;
    const FileTextSnapshot &before = tracking->preEditFileSnapshots[*key];
    const FileTextSnapshot after = readSnapshot(*key);
    return EditedFiles::inlineDiffLines(
        before.exists ? before.text : std::nullopt, after.exists ? after.text : std::nullopt, inlineRowLimit);
}

QList<AgentRunEditedFile> RunEditTracker::editedFilesFromSnapshots(const QUuid &runID) const
{
    return EditedFiles::editedFilesFromSnapshots(preEditUndoSnapshots(runID));
}

QHash<QString, QList<GitDiffLine>> RunEditTracker::snapshotInlineDiffLinesByPath(
    const QUuid &runID, const QList<AgentRunEditedFile> &files) const
{
    QHash<QString, QList<GitDiffLine>> rows;
    const QString id = UuidText::text(runID);
    for (const AgentRunEditedFile &file : files) {
        if (file.tooLargeToRenderInline)
            continue;
        if (auto lines = snapshotDiffLines(id, file.path); lines && !lines->isEmpty())
            rows.insert(file.path, std::move(*lines));
    }
    return rows;
}

QHash<QString, FileUndoSnapshot> RunEditTracker::preEditUndoSnapshots(const QUuid &runID) const
{
    return m_state.fileTrackingByRunID.value(runID).preEditFileSnapshots;
}

std::optional<QString> RunEditTracker::createdFileText(const QUuid &runID, const QString &path) const
{
    const auto tracking = m_state.fileTrackingByRunID.constFind(runID);
    if (tracking == m_state.fileTrackingByRunID.cend())
        return std::nullopt;
    const std::optional<QString> key = snapshotKey(runID, path, tracking->preEditFileSnapshots);
    if (!key || tracking->preEditFileSnapshots[*key].exists)
        return std::nullopt;
    const FileTextSnapshot now = readSnapshot(*key);
    return now.exists ? now.text : std::nullopt;
}

void RunEditTracker::settleCreatedFiles(const QUuid &runID, QList<AgentRunEditedFile> &files) const
{
    for (AgentRunEditedFile &file : files) {
        if (const std::optional<QString> text = createdFileText(runID, file.path)) {
            file.additions = LineChanges::counts(std::nullopt, text)->additions;
            file.deletions = 0;
            file.tooLargeToRenderInline = isTooLargeToRenderInline(file.additions, file.deletions);
        }
    }
}
