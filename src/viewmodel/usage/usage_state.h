#pragma once

#include "model/codex_rate_limit_usage.h"
#include "model/usage_snapshot.h"
#include "viewmodel/base/published.h"
#include "viewmodel/base/task_handle.h"

#include <QDateTime>

#include <optional>

// Usage figures of the window. The Claude session usage, the Codex rate limits and the estimated
// cost come with usage accounting, together with their types.
struct UsageState {
    Published<std::optional<QDateTime>> claudeUsageLastUpdatedAt;
    Published<std::optional<QDateTime>> codexUsageLastUpdatedAt;
    // The Codex plan's rate limits as last read (none until a read found them).
    Published<std::optional<CodexRateLimitUsage>> codexRateLimitUsage;
    Published<bool> isRefreshingUsageData{ false };
    Published<bool> hasLoadedUsageData{ false };
    Published<bool> isAwaitingUsageTokenRefresh{ false };
    // Recomputed from the threads of the sidebar after every change of its folders.
    Published<UsageSnapshot> usageSnapshot;

    TaskHandle usageAuthRetryTask;
    // Another fresh refresh was asked for while one was running.
    bool hasPendingFreshUsageRefresh = false;
    std::optional<QDateTime> lastFreshUsageRefreshAt;
};
