#pragma once

#include "model/git_records.h"
#include "viewmodel/base/published.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The git panel's repository of the current project as the view model knows it: its root, branch
// and changed files (lent by the window's git panel), whether it loads, and the refresh
// bookkeeping. Written by SourceControl only.
struct GitState {
    Published<std::optional<QString>> gitRepositoryRoot;
    Published<QString> gitBranchName;
    Published<QString> gitUnavailableReason{ QStringLiteral("No Git repository selected.") };
    // Nothing tells the view model yet whether the GitHub CLI is installed: always false.
    Published<bool> gitIsGitHubCLIInstalled{ false };
    Published<QList<GitDiffFile>> gitDiffFiles;
    Published<bool> isLoadingGitData{ false };

    // The panel's stage-all or revert-all runs (the window's git panel says so).
    bool isPanelBulkActionRunning = false;
    // A finishing refresh whose id is no longer this one is stale.
    QUuid lastGitRefreshRequestID = QUuid::createUuid();
    bool pendingGitRefreshAfterCurrentLoad = false;
};
