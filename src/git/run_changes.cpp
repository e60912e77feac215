#include "git/run_changes.h"

#include "model/path_text.h"
#include "runs/path_names.h"
#include "runs/run_keys.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace RunChanges {

namespace {

std::optional<QString> trimmed(const std::optional<QString> &text)
{
    return text ? std::optional(text->trimmed()) : std::nullopt;
}

bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// "a.txt, b.txt": the files' names, for the status line.
QString fileNames(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names.append(PathText::lastPathComponent(path));
    return names.join(u", "_s);
}

RunChangeError fileSystemError(const QString &description)
{
    return { RunChangeError::Kind::FileSystem, description };
}

// The snapshot's file: its path with "~" expanded, a relative one below the root when there is one.
std::optional<QString> snapshotFilePath(const QString &path, const std::optional<QString> &root)
{
    const QString expanded = PathNames::expandingTilde(path.trimmed());
    if (QDir::isAbsolutePath(expanded))
        return QDir::cleanPath(expanded);
    if (present(root))
        return QDir::cleanPath(QDir(*root).filePath(expanded));
    return std::nullopt;
}

std::expected<void, RunChangeError> restoreSnapshots(
    const QHash<QString, FileUndoSnapshot> &snapshots, const std::optional<QString> &root)
{
    QStringList paths = snapshots.keys();
    std::sort(paths.begin(), paths.end());
    for (const QString &path : paths) {
        const FileUndoSnapshot &snapshot = snapshots[path];
        const auto file = snapshotFilePath(path, root);
        if (!file)
            return std::unexpected(fileSystemError(u"%1 is not an absolute path."_s.arg(path)));
        const QFileInfo info(*file);
        if (snapshot.exists) {
            if (!snapshot.text)
                return std::unexpected(RunChangeError{ RunChangeError::Kind::ContentsNotCaptured,
                    u"Undo failed because the original contents for %1 were not captured."_s.arg(
                        PathText::lastPathComponent(*file)) });
            if (!QDir().mkpath(info.absolutePath()))
                return std::unexpected(fileSystemError(u"Cannot create the folder %1."_s.arg(info.absolutePath())));
            // Unbuffered, and every byte checked: a buffered save can take a failed flush (a full
            // disk) for success and put an empty file in place of the user's.
            QSaveFile saved(*file);
            const QByteArray bytes = snapshot.text->toUtf8();
            if (!saved.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || saved.write(bytes) != bytes.size()
                || !saved.commit())
                return std::unexpected(fileSystemError(u"Cannot write %1: %2"_s.arg(*file, saved.errorString())));
            continue;
        }
        if (!info.exists() && !info.isSymLink())
            continue;
        // A folder where the run's file was is not something the run's file edits made; leave it.
        if (info.isDir() && !info.isSymLink())
            return std::unexpected(fileSystemError(u"Cannot remove %1: it is a folder."_s.arg(*file)));
        if (QFile removed(*file); !removed.remove())
            return std::unexpected(fileSystemError(u"Cannot remove %1: %2"_s.arg(*file, removed.errorString())));
    }
    return {};
}

} // namespace

std::optional<Plan> plan(AgentRunChangeAction action, const AgentRunRecord &record,
    const std::optional<QString> &repositoryRoot, bool bulkActionRunning,
    const QHash<QString, AgentRunChangeAction> &inFlightByRunID)
{
    if (bulkActionRunning)
        return std::nullopt;
    Plan result{ action, RunKeys::effectiveRunID(record), trimmed(repositoryRoot), trimmed(record.diffBaselineRef),
        trimmed(record.diffFinalRef), {},
        record.persistedPreEditSnapshotsByPath.value_or(QHash<QString, FileUndoSnapshot>()) };
    if (result.runID.isEmpty() || inFlightByRunID.contains(result.runID))
        return std::nullopt;

    // Without a list of edited files, the files the run has snapshots of stand in: checking one out
    // that the run left as it was changes nothing, and this way no file is read on the GUI thread.
    for (const AgentRunEditedFile &file : record.editedFiles)
        result.paths.append(file.path);
    if (result.paths.isEmpty()) {
        result.paths = result.snapshots.keys();
        std::sort(result.paths.begin(), result.paths.end());
    }

    // The run's own change is what lies between its two refs: with one of them missing it is not
    // known, and undo falls back on the snapshots.
    const bool knowsRunsChange = present(result.root) && present(result.baselineRef) && present(result.finalRef);
    const bool canRun = action == AgentRunChangeAction::Redo ? knowsRunsChange && !result.paths.isEmpty()
                                                             : knowsRunsChange || !result.snapshots.isEmpty();
    if (!canRun)
        return std::nullopt;
    return result;
}

QString progressText(AgentRunChangeAction action)
{
    return action == AgentRunChangeAction::Undo ? u"Undoing changes..."_s : u"Restoring changes..."_s;
}

std::expected<Applied, RunChangeError> apply(const Plan &plan)
{
    const bool undo = plan.action == AgentRunChangeAction::Undo;
    if (!present(plan.root) || !present(plan.baselineRef) || !present(plan.finalRef) || plan.paths.isEmpty()) {
        if (!undo)
            return Applied{};
        if (auto restored = restoreSnapshots(plan.snapshots, plan.root); !restored)
            return std::unexpected(restored.error());
        return Applied{};
    }

    // Files outside the repository are in no ref; an undo gives them back their captured contents.
    QStringList inRepository;
    QStringList outside;
    for (const QString &path : plan.paths)
        (GitRepositoryService::pathInRepository(path, *plan.root) ? inRepository : outside).append(path);
    const auto outcome = GitRepositoryService::applyChangeBetweenRefs(
        *plan.root, inRepository, *plan.baselineRef, *plan.finalRef, undo);
    if (!outcome)
        return std::unexpected(
            RunChangeError{ RunChangeError::Kind::Git, GitRepositoryService::userMessage(outcome.error()) });
    if (outcome->applied.isEmpty() && !outcome->refused.isEmpty())
        return std::unexpected(RunChangeError{ RunChangeError::Kind::ChangedSince,
            u"%1 changed after the run, so the run's change no longer applies; nothing was changed."_s.arg(
                fileNames(outcome->refused)) });
    if (undo) {
        // So do ignored files, which no ref holds either.
        QHash<QString, FileUndoSnapshot> fromSnapshots;
        for (auto it = plan.snapshots.cbegin(); it != plan.snapshots.cend(); ++it) {
            const auto relative = GitRepositoryService::pathInRepository(it.key(), *plan.root);
            if (relative ? outcome->ignored.contains(*relative) : outside.contains(it.key()))
                fromSnapshots.insert(it.key(), it.value());
        }
        if (auto restored = restoreSnapshots(fromSnapshots, plan.root); !restored)
            return std::unexpected(restored.error());
    }
    return Applied{ outcome->refused };
}

QString finishedStatusText(const Plan &plan, const std::expected<Applied, RunChangeError> &result)
{
    const bool undo = plan.action == AgentRunChangeAction::Undo;
    if (!result)
        return (undo ? u"Undo failed: "_s : u"Redo failed: "_s) + result.error().description;
    QString text = !undo         ? u"Changes restored"_s
        : present(plan.finalRef) ? u"Changes undone. Redo available."_s
                                 : u"Changes undone"_s;
    if (!result->refused.isEmpty())
        text += (text.endsWith(u'.') ? u" "_s : u". "_s)
            + u"Left as they are, changed after the run: %1."_s.arg(fileNames(result->refused));
    return text;
}

std::expected<void, RunChangeError> restorePreEditSnapshots(const QHash<QString, FileUndoSnapshot> &snapshots)
{
    return restoreSnapshots(snapshots, std::nullopt);
}

} // namespace RunChanges
