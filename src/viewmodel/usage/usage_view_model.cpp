#include "viewmodel/usage/usage_view_model.h"

#include "viewmodel/base/face_values.h"
#include "viewmodel/window/window_state.h"

using namespace FaceValues;

UsageViewModel::UsageViewModel(WindowState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
    m_state.usage.isRefreshingUsageData.addListener([this] { Q_EMIT isRefreshingUsageDataChanged(); });
    m_state.usage.hasLoadedUsageData.addListener([this] { Q_EMIT hasLoadedUsageDataChanged(); });
    m_state.usage.isAwaitingUsageTokenRefresh.addListener([this] { Q_EMIT isAwaitingUsageTokenRefreshChanged(); });
    m_state.usage.claudeUsageLastUpdatedAt.addListener([this] { Q_EMIT claudeUsageLastUpdatedAtChanged(); });
    m_state.usage.codexUsageLastUpdatedAt.addListener([this] { Q_EMIT codexUsageLastUpdatedAtChanged(); });
    const auto summaryChanged = [this] { Q_EMIT this->summaryChanged(); };
    m_state.usage.claudeSessionUsage.addListener(summaryChanged);
    m_state.usage.codexRateLimitUsage.addListener(summaryChanged);
    m_state.usage.isRefreshingUsageData.addListener(summaryChanged);
    m_state.usage.isAwaitingUsageTokenRefresh.addListener(summaryChanged);
    m_state.usage.hasLoadedUsageData.addListener(summaryChanged);
}

ProviderUsageSummary UsageViewModel::summary() const
{
    const UsageState &usage = m_state.usage;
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
    const auto &v = m_state.usage.isRefreshingUsageData.get();
    return v;
}

bool UsageViewModel::hasLoadedUsageData() const
{
    const auto &v = m_state.usage.hasLoadedUsageData.get();
    return v;
}

bool UsageViewModel::isAwaitingUsageTokenRefresh() const
{
    const auto &v = m_state.usage.isAwaitingUsageTokenRefresh.get();
    return v;
}

QDateTime UsageViewModel::claudeUsageLastUpdatedAt() const
{
    const auto &v = m_state.usage.claudeUsageLastUpdatedAt.get();
    return v.value_or(QDateTime());
}

QDateTime UsageViewModel::codexUsageLastUpdatedAt() const
{
    const auto &v = m_state.usage.codexUsageLastUpdatedAt.get();
    return v.value_or(QDateTime());
}
