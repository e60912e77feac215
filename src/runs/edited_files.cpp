#include "runs/edited_files.h"

#include "model/line_changes.h"
#include "model/path_text.h"
#include "model/run_log.h"
#include "runs/file_reads.h"
#include "runs/path_names.h"

#include <QDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace EditedFiles {

QList<AgentRunEditedFile> currentEditedFiles(const AgentRunRecord &record)
{
    if (!record.persistedPreEditSnapshotsByPath)
        return {};
    return editedFilesFromSnapshots(*record.persistedPreEditSnapshotsByPath);
}

QList<AgentRunEditedFile> editedFilesFromSnapshots(const QHash<QString, FileUndoSnapshot> &snapshots)
{
    QList<AgentRunEditedFile> files;
    for (auto it = snapshots.cbegin(); it != snapshots.cend(); ++it) {
        const QString path = it.key().trimmed();
        if (path.isEmpty())
            continue;
        const std::optional<QString> current = FileReads::readUtf8File(path);
        const std::optional<QString> before = it->exists ? it->text : std::nullopt;
        const auto counts = LineChanges::counts(before, current);
        if (!counts || (counts->additions <= 0 && counts->deletions <= 0))
            continue;
        files.append(AgentRunEditedFile{ path, counts->additions, counts->deletions,
            counts->additions + counts->deletions > RunLog::inlineRenderLimit });
    }
    RunLog::sortEditedFiles(files);
    return files;
}

QList<GitDiffLine> inlineDiffLines(
    const std::optional<QString> &before, const std::optional<QString> &after, qsizetype maxRows)
{
    if (maxRows <= 0)
        return {};
    const auto counts = LineChanges::counts(before, after);
    if (!counts || (counts->additions <= 0 && counts->deletions <= 0))
        return {};
    const auto lineList = [](const std::optional<QString> &text) {
        QStringList lines;
        if (text) {
            QString normalized;
            for (const QStringView line : LineChanges::textLines(*text, normalized))
                lines.append(line.toString());
        }
        return lines;
    };
    const QList<InlineDiffRow> rows = LineDiff::lineDiffRows(lineList(before), lineList(after));
    if (rows.isEmpty())
        return {};
    return numberedDiffLines(LineDiff::foldUnchangedRows(rows, 3), maxRows);
}

QList<GitDiffLine> numberedDiffLines(const QList<InlineDiffRow> &rows, qsizetype maxRows)
{
    if (rows.isEmpty() || maxRows < 1)
        return {};
    const qsizetype shown = std::min(maxRows, rows.size());
    QList<GitDiffLine> lines;
    lines.reserve(shown + 1);
    for (qsizetype i = 0; i < shown; ++i) {
        const InlineDiffRow &row = rows[i];
        lines.append(
            GitDiffLine{ QString::number(i), row.kind, row.oldLineNumber, row.newLineNumber, row.text, std::nullopt });
    }
    if (rows.size() > shown) {
        lines.append(GitDiffLine{ u"truncated-"_s + QString::number(maxRows),
            GitDiffLine::Kind::truncated(rows.size() - shown), std::nullopt, std::nullopt, QString(), std::nullopt });
    }
    return lines;
}

std::optional<QList<GitDiffLine>> persistedInlineDiffLines(const QString &path, const AgentRunRecord &record)
{
    if (!record.persistedInlineDiffLinesByPath || record.persistedInlineDiffLinesByPath->isEmpty())
        return std::nullopt;
    const QHash<QString, QList<GitDiffLine>> &stored = *record.persistedInlineDiffLinesByPath;
    if (const auto found = stored.constFind(path); found != stored.cend())
        return *found;
    const QString expanded = PathNames::expandingTilde(path);
    if (const auto found = stored.constFind(expanded); found != stored.cend())
        return *found;
    if (expanded.startsWith(u'/')) {
        if (const auto found = stored.constFind(QDir::cleanPath(expanded)); found != stored.cend())
            return *found;
    }
    const QString name = PathText::lastPathComponent(expanded).toLower();
    if (name.isEmpty())
        return std::nullopt;
    std::optional<QList<GitDiffLine>> match;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (PathText::lastPathComponent(it.key()).toLower() != name)
            continue;
        if (match)
            return std::nullopt; // more than one file of that name: no guess
        match = *it;
    }
    return match;
}

void storeInlineDiffLines(AgentRunRecord &record, const QString &path, const QList<GitDiffLine> &lines)
{
    QHash<QString, QList<GitDiffLine>> stored
        = record.persistedInlineDiffLinesByPath.value_or(QHash<QString, QList<GitDiffLine>>{});
    if (const auto found = stored.constFind(path); found != stored.cend() && !found->isEmpty())
        return;
    stored.insert(path, lines);
    record.persistedInlineDiffLinesByPath = std::move(stored);
}

bool pathMatchesEditedPaths(const QString &path, const QSet<QString> &lowercasedPaths)
{
    const QString lowered = path.toLower();
    if (lowercasedPaths.contains(lowered) || lowercasedPaths.contains(PathText::lastPathComponent(path).toLower()))
        return true;
    for (const QString &member : lowercasedPaths) {
        if (lowered.size() > member.size() && lowered.endsWith(member)
            && lowered[lowered.size() - member.size() - 1] == u'/')
            return true;
    }
    return false;
}

bool shouldReplaceEditedFiles(
    const QList<AgentRunEditedFile> &current, qint64 newFileCount, qint64 newAdditions, qint64 newDeletions)
{
    if (current.isEmpty())
        return true;
    const AgentRunSummary summary = AgentRunSummary::fromEditedFiles(current);
    const qint64 existingLines = summary.additions + summary.deletions;
    const qint64 newLines = std::max<qint64>(newAdditions, 0) + std::max<qint64>(newDeletions, 0);
    if (existingLines < newLines)
        return true;
    return existingLines == 0 && current.size() < newFileCount;
}

} // namespace EditedFiles
