#pragma once

#include "model/claude_thread_summary.h"
#include "model/codex_rate_limit_usage.h"
#include "model/usage_snapshot.h"
#include "usage/claude_cost_statistics.h"
#include "usage/claude_session_usage.h"
#include "usage/usage_token_heatmap.h"
#include "viewmodel/base/published.h"
#include "viewmodel/base/task_handle.h"

#include <QDateTime>

#include <memory>
#include <optional>

// Usage figures of the window: the Claude session usage (from the usage endpoint, else estimated
// from the logs), the Codex rate limits, the estimated cost of the logs, and when each last changed.
struct UsageState {
    Published<std::optional<QDateTime>> claudeUsageLastUpdatedAt;
    Published<std::optional<QDateTime>> codexUsageLastUpdatedAt;
    // The Codex plan's rate limits as last read (none until a read found them).
    Published<std::optional<CodexRateLimitUsage>> codexRateLimitUsage;
    Published<bool> isRefreshingUsageData{ false };
    Published<bool> hasLoadedUsageData{ false };
    Published<bool> isAwaitingUsageTokenRefresh{ false };
    Published<std::optional<ClaudeSessionUsage>> claudeSessionUsage;
    Published<std::optional<ClaudeEstimatedCostUsage>> estimatedCostUsage;
    // A computation of the estimated cost has ended (with or without a record: none when the logs
    // hold no usage).
    Published<bool> hasLoadedEstimatedCost{ false };
    // What the dashboard shows of the cost record's entries, computed on a worker with each new
    // record (its asOf) and published together with it.
    Published<std::shared_ptr<const UsageDashboardAggregates>> dashboardAggregates;
    // Recomputed from the threads of the sidebar after every change of its folders, with those of
    // the history that the sidebar leaves out.
    Published<UsageSnapshot> usageSnapshot;
    // The sidebar's folders as last shown, and every thread of the history: a listing of them all
    // with each thread as the sidebar showed it last (absent until a refresh with the cost listed
    // them).
    QList<ClaudeThreadFolder> listedThreadFolders;
    std::optional<QList<ClaudeThreadFolder>> historyThreadFolders;

    // The configuration folder of the account each figure was read through (absent: the CLI's
    // default folder, the primary account's). Figures kept after a read that could not tell stay
    // the account's they were read for, also once another account is active.
    std::optional<QString> claudeUsageAccountFolder;
    std::optional<QString> codexRateLimitsAccountFolder;
    // The last refresh's read of the active Claude account's usage was refused: its login is no
    // longer valid. Handed to the account store with the figures.
    bool claudeUsageAuthRefused = false;

    // Asks again after a refused read, backing off (isAwaitingUsageTokenRefresh while it waits).
    TaskHandle usageAuthRetryTask;
    // What the running refresh reads, and what was asked for beyond it while it ran (run once it
    // ends).
    struct RefreshRequest {
        bool includeCost = false;
        bool fresh = false;
        bool operator==(const RefreshRequest &) const = default;
    };
    RefreshRequest runningUsageRefresh;
    std::optional<RefreshRequest> pendingUsageRefresh;
    std::optional<QDateTime> lastFreshUsageRefreshAt;
};
