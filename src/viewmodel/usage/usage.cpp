#include "viewmodel/usage/usage.h"

Usage::Usage(UsageState &state, QObject *window)
    : m_state(state)
    , m_window(window)
{ }

void Usage::requestRefresh(bool includeCost, bool fresh)
{
    if (m_state.isRefreshingUsageData.get()) {
        if (fresh)
            m_state.hasPendingFreshUsageRefresh = true;
        return;
    }
    m_state.isRefreshingUsageData.set(true);
    const auto finished = [this, window = m_window] {
        if (!window)
            return;
        m_state.isRefreshingUsageData.set(false);
        if (m_state.hasPendingFreshUsageRefresh) {
            m_state.hasPendingFreshUsageRefresh = false;
            requestRefresh(false, true);
        }
    };
    if (!refreshUsageData)
        return finished();
    refreshUsageData(includeCost, fresh, finished);
}

void Usage::applyCodexRateLimits(const std::optional<CodexRateLimitUsage> &limits, const QDateTime &now)
{
    if (!limits || m_state.codexRateLimitUsage.get() == limits)
        return;
    m_state.codexRateLimitUsage.set(limits);
    m_state.codexUsageLastUpdatedAt.set(now);
}
