#pragma once

#include "git/git_repository_service.h"
#include "model/git_diff_line.h"
#include "model/git_records.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What the git views show of a window's repository: the latest snapshot, the loaded diffs of single
// files and the marks of work in flight. Plain data, written by a GitViewController only.
struct GitViewState {
    // Absent when no snapshot is loaded or the last load failed.
    std::optional<QString> repositoryRoot;
    QString branchName; // "detached" on a detached HEAD
    QList<GitBranch> localBranches;
    QString unavailableReason = QStringLiteral("No Git repository selected."); // empty after a load
    GitChangeSummary stagedSummary;
    GitChangeSummary unstagedSummary;
    GitPushAvailability pushAvailability{ false, false, std::nullopt, QStringLiteral("No Git repository selected.") };
    bool isGitHubCLIInstalled = false;
    QList<GitCommit> commits; // newest first
    QList<GitDiffFile> diffFiles;
    GitRepositoryService::MergeState merge;
    // The folder a new repository would be created in; absent when the window follows none.
    std::optional<QString> targetFolderPath;

    // Loaded rows of single files, by the path as the file list gives it (an empty list is loaded).
    QHash<QString, QList<GitDiffLine>> diffLinesByFile;
    QSet<QString> patchLoadingPaths;
    // Advanced whenever loaded file diffs are discarded, so open rows ask again.
    quint64 diffContentRefreshGeneration = 0;

    QSet<QString> diffCopyLoadingKeys;
    QSet<QString> diffCopiedKeys;
    // "stage|<path>|<line id>" and "revert|<path>|<line id>" of the block actions running.
    QSet<QString> lineActionInFlightIDs;
    bool isApplyingBulkAction = false;
    bool isLoadingGitData = false;

    bool operator==(const GitViewState &) const = default;
};
