#include "git/run_file_diffs.h"

#include "model/diff/unified_diff.h"
#include "model/path_text.h"
#include "runs/path_names.h"
#include "runs/run_keys.h"

#include <QDir>

using namespace Qt::StringLiterals;
using GitRepositoryService::ErrorType;

namespace RunFileDiffs {

namespace {

std::optional<QString> trimmedRef(const std::optional<QString> &ref)
{
    return ref ? std::optional(ref->trimmed()) : std::nullopt;
}

bool bothRefs(const std::optional<QString> &baselineRef, const std::optional<QString> &finalRef)
{
    return baselineRef && finalRef && !baselineRef->trimmed().isEmpty() && !finalRef->trimmed().isEmpty();
}

// The one changed file that `matches` picks out; none when no file or several do.
std::optional<QString> singleMatch(
    const QList<GitDiffFile> &diffFiles, const std::function<bool(const QString &path)> &matches)
{
    std::optional<QString> found;
    for (const GitDiffFile &file : diffFiles) {
        if (!matches(file.path))
            continue;
        if (found)
            return std::nullopt;
        found = file.path;
    }
    return found;
}

} // namespace

QString runFileKey(const QString &runID, const QString &filePath)
{
    return RunKeys::trimmedPairKey(runID, filePath);
}

QString diffCopyKey(const QString &filePath, const std::optional<QString> &runID)
{
    return RunKeys::scopedKey(filePath, runID);
}

QString repositoryRelativeDiffPath(const QString &filePath, const QString &root, const QList<GitDiffFile> &diffFiles)
{
    const QString trimmed = filePath.trimmed();
    if (trimmed.isEmpty())
        return filePath;
    for (const GitDiffFile &file : diffFiles) {
        if (file.path == trimmed)
            return trimmed;
    }

    const QString rootPath = QDir::cleanPath(root);
    const QString rootPrefix = rootPath.endsWith(u'/') ? rootPath : rootPath + u'/';
    const QString expanded = PathNames::expandingTilde(trimmed);
    if (expanded.startsWith(u'/')) {
        const QString standardized = QDir::cleanPath(expanded);
        if (standardized.startsWith(rootPrefix) && standardized.size() > rootPrefix.size())
            return standardized.mid(rootPrefix.size());
    }

    if (const QString name = PathText::lastPathComponent(expanded).toLower(); !name.isEmpty()) {
        if (auto byName = singleMatch(diffFiles,
                [&name](const QString &path) { return PathText::lastPathComponent(path).toLower() == name; }))
            return *byName;
    }
    const QString lowered = trimmed.toLower();
    if (auto byTail = singleMatch(diffFiles, [&](const QString &path) {
            const QString candidate = path.toLower();
            return candidate == lowered || candidate.endsWith(u'/' + lowered);
        }))
        return *byTail;
    return trimmed;
}

std::expected<QList<GitDiffLine>, ErrorType> loadRows(const QString &root, const QString &gitPath,
    const std::optional<QString> &baselineRef, const std::optional<QString> &finalRef)
{
    if (bothRefs(baselineRef, finalRef)) {
        const auto between
            = GitRepositoryService::fileDiffTextBetweenRefs(root, gitPath, baselineRef->trimmed(), finalRef->trimmed());
        if (!between)
            return std::unexpected(between.error());
        QList<GitDiffLine> rows = UnifiedDiff::parseUnifiedDiffLines(*between, rowLimit).rows;
        if (!rows.isEmpty())
            return rows;
    }
    const auto current = GitRepositoryService::fileDiffText(root, gitPath);
    if (!current)
        return std::unexpected(current.error());
    return UnifiedDiff::parseUnifiedDiffLines(*current, rowLimit).rows;
}

std::expected<CopyTask, std::optional<QString>> prepareCopy(const std::optional<QString> &root, const QString &filePath,
    const std::optional<QString> &runID, const std::optional<QString> &baselineRef,
    const std::optional<QString> &finalRef, const QSet<QString> &loadingKeys)
{
    if (!root)
        return std::unexpected(u"No repository selected"_s);
    const QString trimmed = filePath.trimmed();
    if (trimmed.isEmpty())
        return std::unexpected(std::nullopt);
    QString key = diffCopyKey(trimmed, runID ? std::optional(runID->trimmed()) : std::nullopt);
    if (loadingKeys.contains(key))
        return std::unexpected(std::nullopt);
    return CopyTask{ std::move(key), *root, trimmed, trimmedRef(baselineRef), trimmedRef(finalRef) };
}

std::expected<QString, ErrorType> copyText(const CopyTask &task)
{
    if (bothRefs(task.baselineRef, task.finalRef))
        return GitRepositoryService::fileDiffTextBetweenRefs(
            task.root, task.filePath, *task.baselineRef, *task.finalRef);
    return GitRepositoryService::fileDiffText(task.root, task.filePath);
}

CopyOutcome finishCopy(const CopyTask &task, const std::expected<QString, ErrorType> &text)
{
    if (!text)
        return { u"Copy failed: "_s + GitRepositoryService::userMessage(text.error()), std::nullopt, {} };
    const QString patch = GitRepositoryService::patchText(*text);
    if (patch.isEmpty())
        return { u"No diff to copy"_s, std::nullopt, {} };
    const QString component = PathText::lastPathComponent(task.filePath);
    const QString name = component.isEmpty() ? task.filePath : component;
    return { std::nullopt, patch, u"Copied diff for "_s + name };
}

PasteboardOutcome copyToPasteboard(
    const QString &text, const QString &successText, const std::function<bool(const QString &)> &writePlainText)
{
    if (text.trimmed().isEmpty())
        return { false, u"Nothing to copy"_s };
    if (!writePlainText(text))
        return { false, u"Copy failed"_s };
    return { true, successText };
}

} // namespace RunFileDiffs
