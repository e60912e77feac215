#include "viewmodel/run_edit_tracker.h"

#include "model/line_changes.h"
#include "runs/edited_files.h"
#include "runs/file_reads.h"
#include "runs/path_names.h"
#include "runs/run_keys.h"
#include "runs/run_log.h"
#include "runs/run_narrative.h"
#include "runs/text_normalizers.h"
#include "viewmodel/window_state.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype observedPathLimit = 512;

FileTextSnapshot readSnapshot(const QString &path)
{
    return { QFileInfo::exists(path), FileReads::readUtf8File(path) };
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString editedLine(const QString &path, qint64 additions, qint64 deletions)
{
    return u"Edited %1 +%2 -%3"_s.arg(fileName(path)).arg(additions).arg(deletions);
}

bool isTooLargeToRenderInline(qint64 additions, qint64 deletions)
{
    return additions + deletions > RunLog::inlineRenderLimit;
}

} // namespace

RunEditTracker::RunEditTracker(WindowState &state)
    : m_state(state)
{ }

void RunEditTracker::recordObservedFilePaths(const QString &text, Run &run)
{
    const QStringList tokens = RunNarrative::extractFilePathMentions(text);
    for (const QString &token : tokens) {
        if (run.observedFilePathSet.contains(token))
            continue;
        run.observedFilePathSet.insert(token);
        run.observedFilePaths.append(token);
    }
    if (const qsizetype excess = run.observedFilePaths.size() - observedPathLimit; excess > 0) {
        for (qsizetype i = 0; i < excess; ++i)
            run.observedFilePathSet.remove(run.observedFilePaths.at(i));
        run.observedFilePaths.remove(0, excess);
    }
}

std::optional<QString> RunEditTracker::resolveObservedFilePath(
    const QString &path, const Run &run, const std::optional<QString> &projectFolder) const
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.startsWith(u'/') || trimmed.startsWith(u'~')) {
        const QString expanded = PathNames::expandingTilde(trimmed);
        return expanded.isEmpty() ? std::nullopt : std::optional(expanded);
    }
    const QString name = fileName(trimmed).toLower();
    if (!name.isEmpty()) {
        for (auto it = run.observedFilePaths.crbegin(); it != run.observedFilePaths.crend(); ++it) {
            if (fileName(*it).toLower() == name)
                return *it;
        }
    }
    if (projectFolder && !projectFolder->trimmed().isEmpty())
        return QDir::cleanPath(*projectFolder + u'/' + trimmed);
    return std::nullopt;
}

void RunEditTracker::capturePreEditSnapshot(const QString &path, Run &run)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty() || run.preEditFileSnapshots.contains(trimmed))
        return;
    run.preEditFileSnapshots.insert(trimmed, readSnapshot(trimmed));
}

void RunEditTracker::recordFileEdit(Run &run, AgentRunRecord &record)
{
    if (run.pendingEditingPaths.isEmpty() || run.preEditFileSnapshots.isEmpty())
        return;
    QSet<QString> settled;
    for (const QString &path : std::as_const(run.pendingEditingPaths)) {
        if (run.directEditCountedPaths.contains(path)) {
            settled.insert(path);
            continue;
        }
        const auto snapshot = run.preEditFileSnapshots.constFind(path);
        if (snapshot == run.preEditFileSnapshots.cend())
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
        RunLog::appendRunLogEntry(record, AgentRunLogKind::Milestone, editedLine(path, additions, deletions));
        const bool listed = std::any_of(record.editedFiles.cbegin(), record.editedFiles.cend(),
            [&path](const AgentRunEditedFile &file) { return file.path == path; });
        if (!listed)
            record.editedFiles.append({ path, additions, deletions, isTooLargeToRenderInline(additions, deletions) });
        settled.insert(path);
    }
    run.pendingEditingPaths.subtract(settled);
}

void RunEditTracker::recordFileEditDiff(Run &run, AgentRunRecord &record, const QString &path, qint64 additions,
    qint64 deletions, const std::optional<QString> &createdContent, bool logLine)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty() || (additions < 1 && deletions < 1))
        return;
    if (createdContent && !createdContent->isEmpty()) {
        const QList<GitDiffLine> rows = EditedFiles::inlineDiffLines(std::nullopt, createdContent, 1200);
        if (!rows.isEmpty()) {
            if (!record.persistedInlineDiffLinesByPath)
                record.persistedInlineDiffLinesByPath.emplace();
            record.persistedInlineDiffLinesByPath->insert(trimmed, rows);
            m_state.git.runDiffLinesByKey.modify([&](QHash<QString, QList<GitDiffLine>> &lines) {
                lines.insert(RunKeys::trimmedPairKey(record.runID, trimmed), rows);
            });
        }
    }
    const bool firstCount = !run.directEditCountedPaths.contains(trimmed);
    run.directEditCountedPaths.insert(trimmed);
    run.pendingEditingPaths.remove(trimmed);
    const auto found = std::find_if(record.editedFiles.begin(), record.editedFiles.end(),
        [&trimmed](const AgentRunEditedFile &file) { return file.path == trimmed; });
    if (found != record.editedFiles.end()) {
        found->additions = firstCount ? additions : found->additions + additions;
        found->deletions = firstCount ? deletions : found->deletions + deletions;
        found->tooLargeToRenderInline = isTooLargeToRenderInline(found->additions, found->deletions);
    } else {
        record.editedFiles.append({ trimmed, additions, deletions, isTooLargeToRenderInline(additions, deletions) });
    }
    if (logLine)
        RunLog::appendRunLogEntry(record, AgentRunLogKind::Milestone, editedLine(trimmed, additions, deletions));
}
