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
