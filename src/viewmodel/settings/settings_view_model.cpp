#include "viewmodel/settings/settings_view_model.h"

#include "viewmodel/base/face_values.h"
#include "viewmodel/settings/settings.h"

using namespace FaceValues;

SettingsViewModel::SettingsViewModel(Settings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_state(settings.state())
{
    m_state.selectedPermissionMode.addListener([this] { Q_EMIT selectedPermissionModeChanged(); });
    m_state.isSteerQueueingEnabled.addListener([this] { Q_EMIT isSteerQueueingEnabledChanged(); });
    m_state.isAutomaticThreadTitlesEnabled.addListener([this] { Q_EMIT isAutomaticThreadTitlesEnabledChanged(); });
    m_state.threadVisibilityMaxAgeDays.addListener([this] { Q_EMIT threadVisibilityMaxAgeDaysChanged(); });
    m_state.threadVisibilityMaxPrimaryThreads.addListener(
        [this] { Q_EMIT threadVisibilityMaxPrimaryThreadsChanged(); });
}

QString SettingsViewModel::selectedPermissionMode() const
{
    const auto &v = m_state.selectedPermissionMode.get();
    return rawValue(v);
}

void SettingsViewModel::setSelectedPermissionMode(const QString &value)
{
    if (const auto parsed = fromRawValue<ToolPermissionMode>(value))
        m_settings.setPermissionMode(*parsed);
}

QString SettingsViewModel::nonPlanPermissionMode() const
{
    return rawValue(m_settings.nonPlanPermissionMode());
}

void SettingsViewModel::selectApprovalMode(const QString &value)
{
    if (const auto parsed = fromRawValue<ToolPermissionMode>(value); parsed && *parsed != ToolPermissionMode::Plan)
        m_settings.selectApprovalMode(*parsed);
}

bool SettingsViewModel::isSteerQueueingEnabled() const
{
    const auto &v = m_state.isSteerQueueingEnabled.get();
    return v;
}

void SettingsViewModel::setIsSteerQueueingEnabled(bool value)
{
    m_settings.setSteerQueueingEnabled(value);
}

bool SettingsViewModel::isAutomaticThreadTitlesEnabled() const
{
    return m_state.isAutomaticThreadTitlesEnabled.get();
}

void SettingsViewModel::setIsAutomaticThreadTitlesEnabled(bool value)
{
    m_settings.setAutomaticThreadTitlesEnabled(value);
}

int SettingsViewModel::threadVisibilityMaxAgeDays() const
{
    const auto &v = m_state.threadVisibilityMaxAgeDays.get();
    return v;
}

void SettingsViewModel::setThreadVisibilityMaxAgeDays(int value)
{
    m_settings.setThreadVisibilityMaxAgeDays(value);
}

int SettingsViewModel::threadVisibilityMaxPrimaryThreads() const
{
    const auto &v = m_state.threadVisibilityMaxPrimaryThreads.get();
    return v;
}

void SettingsViewModel::setThreadVisibilityMaxPrimaryThreads(int value)
{
    m_settings.setThreadVisibilityMaxPrimaryThreads(value);
}
