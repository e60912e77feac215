#pragma once

#include "git/agent_run_change_action.h"
#include "model/git_diff_line.h"
#include "model/git_records.h"
#include "model/raw_enum.h"
#include "viewmodel/base/published.h"
#include "viewmodel/base/task_handle.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// The git panel: the repository of the current project, its diffs and the actions running on them.
struct GitState {
    Published<std::optional<QString>> gitRepositoryRoot;
    Published<QString> gitBranchName;
    Published<QList<GitBranch>> gitLocalBranches;
    Published<QString> gitUnavailableReason{ QStringLiteral("No Git repository selected.") };
    Published<GitChangeSummary> gitStagedSummary;
    Published<GitChangeSummary> gitUnstagedSummary;
    Published<GitPushAvailability> gitPushAvailability{ GitPushAvailability{
        .isAvailable = false,
        .hasUpstream = false,
        .remoteName = std::nullopt,
        .reason = QStringLiteral("No Git repository selected."),
    } };
    Published<bool> gitIsGitHubCLIInstalled{ false };
    Published<QList<GitCommit>> gitCommits;
    Published<QList<GitDiffFile>> gitDiffFiles;
    Published<QHash<QString, QList<GitDiffLine>>> gitDiffLinesByFile;
    Published<QSet<QString>> gitPatchLoadingPaths;
    Published<quint64> gitDiffContentRefreshGeneration{ 0 };
    Published<QHash<QString, QList<GitDiffLine>>> runDiffLinesByKey;
    Published<QSet<QString>> runDiffLoadingKeys;
    Published<QSet<QString>> diffCopyLoadingKeys;
    Published<QSet<QString>> diffCopiedKeys;
    Published<QSet<QString>> gitLineActionInFlightIDs;
    Published<bool> isApplyingGitBulkAction{ false };
    Published<bool> isLoadingGitData{ false };
    Published<QHash<QString, AgentRunChangeAction>> runChangeActionInFlightByRunID;
    Published<std::optional<QString>> requestedDiffFocusPath;
    Published<std::optional<RunDiffReviewContext>> runDiffReviewContext;

    QHash<QString, QHash<QString, QString>> gitActionPatchesByFile;
    // The panel's stage-all or revert-all runs (the window's git panel says so).
    bool isPanelBulkActionRunning = false;
    // A finishing refresh whose id is no longer this one is stale.
    QUuid lastGitRefreshRequestID = QUuid::createUuid();
    bool pendingGitRefreshAfterCurrentLoad = false;
    TaskHandle gitRefreshTask;
    TaskHandle activeRunGitRefreshDebounceTask;
    QHash<QString, int> diffCopySuccessGenerationByKey;
};
