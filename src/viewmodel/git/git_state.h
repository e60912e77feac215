#pragma once

#include "git/git_actions.h"
#include "git/git_repository_service.h"
#include "model/git_diff_line.h"
#include "model/git_records.h"
#include "viewmodel/base/published.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The outcome of an action the user took on the changes panel or a run's card, said in full where
// they took it: one sentence (or git's own lines), and whether it is a failure.
struct GitActionNotice {
    QString text;
    bool isFailure = false;

    bool operator==(const GitActionNotice &) const = default;
};

// What the window shows of its repository: the latest snapshot, the loaded diffs of single files
// and the marks of work in flight. A plain value, stored whole at each change.
struct GitRepositoryView {
    // Absent when no snapshot is loaded or the last load failed.
    std::optional<QString> repositoryRoot;
    QString branchName; // "detached" on a detached HEAD
    QList<GitBranch> localBranches;
    QString unavailableReason = QStringLiteral("No Git repository selected."); // empty after a load
    GitChangeSummary stagedSummary;
    GitChangeSummary unstagedSummary;
    GitChangeSummary revertableSummary; // what revert all discards: the unstaged files outside conflicts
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
    // The panel's stage-all or revert-all runs.
    bool isApplyingBulkAction = false;
    // What the panel's last action (a stage, a revert, a copy) came to, until the user dismisses it
    // or takes another; none while one runs.
    std::optional<GitActionNotice> actionNotice;
    bool isLoadingGitData = false;

    // The parts of it the actions' rules read.
    GitActions::RepositoryState actionsState() const
    {
        return { repositoryRoot, unavailableReason, pushAvailability, isGitHubCLIInstalled };
    }

    bool operator==(const GitRepositoryView &) const = default;
};

// The window's git: the one repository it shows (the diff panel, the sheets, and the run views'
// diffs, copies and undo all work in it) and what it follows. Written by SourceControl only.
struct GitState {
    // Stored whole, then announced: a listener always reads one consistent repository.
    Published<GitRepositoryView> repository;
    // The folder whose repository is shown, and where a new one is created; empty for none.
    QString projectPath;
    // Whether a run of the window works, as the git refreshes count it: false again at a sign-out.
    bool isRunActive = false;
};
