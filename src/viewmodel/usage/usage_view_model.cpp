#include "viewmodel/usage/usage_view_model.h"

#include "viewmodel/base/face_values.h"
#include "viewmodel/usage/usage_dashboard_view_model.h"
#include "viewmodel/usage/usage_state.h"

using namespace FaceValues;

UsageViewModel::UsageViewModel(
    const UsageState &state, const Published<bool> &isCodexConnected, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_dashboard(new UsageDashboardViewModel(state, isCodexConnected, clock, this))
{
    m_state.isRefreshingUsageData.addListener([this] { Q_EMIT isRefreshingUsageDataChanged(); });
    m_state.hasLoadedUsageData.addListener([this] { Q_EMIT hasLoadedUsageDataChanged(); });
    m_state.isAwaitingUsageTokenRefresh.addListener([this] { Q_EMIT isAwaitingUsageTokenRefreshChanged(); });
    m_state.claudeUsageLastUpdatedAt.addListener([this] { Q_EMIT claudeUsageLastUpdatedAtChanged(); });
    m_state.codexUsageLastUpdatedAt.addListener([this] { Q_EMIT codexUsageLastUpdatedAtChanged(); });
    const auto summaryChanged = [this] { Q_EMIT this->summaryChanged(); };
    m_state.claudeSessionUsage.addListener(summaryChanged);
    m_state.codexRateLimitUsage.addListener(summaryChanged);
    m_state.isRefreshingUsageData.addListener(summaryChanged);
    m_state.isAwaitingUsageTokenRefresh.addListener(summaryChanged);
    m_state.hasLoadedUsageData.addListener(summaryChanged);
}

ProviderUsageSummary UsageViewModel::summary() const
{
    const UsageState &usage = m_state;
    return ProviderUsage::makeSummary({
        .claudeSessionUsage = usage.claudeSessionUsage.get(),
        .codexRateLimitUsage = usage.codexRateLimitUsage.get(),
        .isRefreshingUsageData = usage.isRefreshingUsageData.get(),
        .isAwaitingUsageTokenRefresh = usage.isAwaitingUsageTokenRefresh.get(),
        .hasLoadedUsageData = usage.hasLoadedUsageData.get(),
    });
}

bool UsageViewModel::isRefreshingUsageData() const
{
    const auto &v = m_state.isRefreshingUsageData.get();
    return v;
}

bool UsageViewModel::hasLoadedUsageData() const
{
    const auto &v = m_state.hasLoadedUsageData.get();
    return v;
}

bool UsageViewModel::isAwaitingUsageTokenRefresh() const
{
    const auto &v = m_state.isAwaitingUsageTokenRefresh.get();
    return v;
}

QDateTime UsageViewModel::claudeUsageLastUpdatedAt() const
{
    const auto &v = m_state.claudeUsageLastUpdatedAt.get();
    return v.value_or(QDateTime());
}

QDateTime UsageViewModel::codexUsageLastUpdatedAt() const
{
    const auto &v = m_state.codexUsageLastUpdatedAt.get();
    return v.value_or(QDateTime());
}
