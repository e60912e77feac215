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

    const bool canRun = action == AgentRunChangeAction::Redo
        ? present(result.root) && present(result.finalRef) && !result.paths.isEmpty()
        : (present(result.root) && present(result.baselineRef)) || !result.snapshots.isEmpty();
    if (!canRun)
        return std::nullopt;
    return result;
}

QString progressText(AgentRunChangeAction action)
{
    return action == AgentRunChangeAction::Undo ? u"Undoing changes..."_s : u"Restoring changes..."_s;
}

std::expected<void, RunChangeError> apply(const Plan &plan)
{
    const bool undo = plan.action == AgentRunChangeAction::Undo;
    const std::optional<QString> &ref = undo ? plan.baselineRef : plan.finalRef;
    if (!present(plan.root) || !present(ref) || plan.paths.isEmpty()) {
        if (undo)
            return restoreSnapshots(plan.snapshots, plan.root);
        return {};
    }

    // Files outside the repository are in no ref; an undo gives them back their captured contents.
    QStringList inRepository;
    QStringList outside;
    for (const QString &path : plan.paths)
        (GitRepositoryService::pathInRepository(path, *plan.root) ? inRepository : outside).append(path);
    const auto leftAlone = GitRepositoryService::restorePathsFromRef(*plan.root, inRepository, *ref);
    if (!leftAlone)
        return std::unexpected(
            RunChangeError{ RunChangeError::Kind::Git, GitRepositoryService::userMessage(leftAlone.error()) });
    if (!undo)
        return {};
    // So do ignored files, which no ref holds either.
    QHash<QString, FileUndoSnapshot> fromSnapshots;
    for (auto it = plan.snapshots.cbegin(); it != plan.snapshots.cend(); ++it) {
        const auto relative = GitRepositoryService::pathInRepository(it.key(), *plan.root);
        if (relative ? leftAlone->contains(*relative) : outside.contains(it.key()))
            fromSnapshots.insert(it.key(), it.value());
    }
    return restoreSnapshots(fromSnapshots, plan.root);
}

QString finishedStatusText(const Plan &plan, const std::expected<void, RunChangeError> &result)
{
    const bool undo = plan.action == AgentRunChangeAction::Undo;
    if (!result)
        return (undo ? u"Undo failed: "_s : u"Redo failed: "_s) + result.error().description;
    if (!undo)
        return u"Changes restored"_s;
    return present(plan.finalRef) ? u"Changes undone. Redo available."_s : u"Changes undone"_s;
}

std::expected<void, RunChangeError> restorePreEditSnapshots(const QHash<QString, FileUndoSnapshot> &snapshots)
{
    return restoreSnapshots(snapshots, std::nullopt);
}

} // namespace RunChanges
