#pragma once

#include "git/git_repository_service.h"
#include "model/git_diff_line.h"
#include "model/git_records.h"

#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

// One agent run's diff of one file, as the run views show it, and copying a file's unified diff.
// The rows stored with the run record and those computed from its pre-edit snapshots come first
// (the window holds both); git is asked only after them, for the diff between the run's refs or,
// failing that, the file's working-tree diff.
namespace RunFileDiffs {

// Rows of one file, everywhere: more make the file too large to show inline.
inline constexpr qsizetype rowLimit = 1200;

// "<run id>|<file path>", both trimmed: the key of one file of one run.
QString runFileKey(const QString &runID, const QString &filePath);
// "<run id>|<file path>" for a run's file, the trimmed path alone for the working tree's.
QString diffCopyKey(const QString &filePath, const std::optional<QString> &runID);

// The path to give git for a file the run names: a changed file's path as listed, the part below
// the root, or the single changed file with that name; else the trimmed path.
QString repositoryRelativeDiffPath(const QString &filePath, const QString &root, const QList<GitDiffFile> &diffFiles);

// The file's rows between the two refs when both are given, falling back to its working-tree diff
// when those show no change. Blocking.
std::expected<QList<GitDiffLine>, GitRepositoryService::ErrorType> loadRows(const QString &root, const QString &gitPath,
    const std::optional<QString> &baselineRef, const std::optional<QString> &finalRef);

struct CopyTask {
    QString key; // in diffCopyLoadingKeys from the start until the result is applied
    QString root;
    QString filePath; // trimmed
    std::optional<QString> baselineRef; // trimmed
    std::optional<QString> finalRef;
};

inline const QString copyProgressText = QStringLiteral("Copying diff...");

// The copy's task, or why it does not start: "No repository selected" for the status line, or none
// for a blank path or a copy of the same key still running.
std::expected<CopyTask, std::optional<QString>> prepareCopy(const std::optional<QString> &root, const QString &filePath,
    const std::optional<QString> &runID, const std::optional<QString> &baselineRef,
    const std::optional<QString> &finalRef, const QSet<QString> &loadingKeys);

// The diff to copy: between the refs when both are given, else the file's working-tree diff.
// Blocking.
std::expected<QString, GitRepositoryService::ErrorType> copyText(const CopyTask &task);

// After the copy's git work: either a status line ("Copy failed: ...", "No diff to copy"), or the
// text to put on the clipboard with the status to show once it is there.
struct CopyOutcome {
    std::optional<QString> statusText;
    std::optional<QString> clipboardText;
    QString successText; // "Copied diff for <file name>"
};
CopyOutcome finishCopy(const CopyTask &task, const std::expected<QString, GitRepositoryService::ErrorType> &text);

struct PasteboardOutcome {
    bool copied = false;
    QString statusText;
};
// Puts the text on the clipboard exactly as the caller made it (a diff from finishCopy keeps the line
// feed that `git apply` needs) through `writePlainText`, which says whether the clipboard took it.
// Blank text is not copied ("Nothing to copy").
PasteboardOutcome copyToPasteboard(
    const QString &text, const QString &successText, const std::function<bool(const QString &)> &writePlainText);

} // namespace RunFileDiffs
