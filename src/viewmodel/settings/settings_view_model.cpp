#include "viewmodel/settings/settings_view_model.h"

#include "viewmodel/base/face_values.h"
#include "viewmodel/window/window_state.h"

using namespace FaceValues;

SettingsViewModel::SettingsViewModel(WindowState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
    m_state.preferences.selectedPermissionMode.addListener([this] { Q_EMIT selectedPermissionModeChanged(); });
    m_state.preferences.isSteerQueueingEnabled.addListener([this] { Q_EMIT isSteerQueueingEnabledChanged(); });
    m_state.preferences.isAutomaticThreadTitlesEnabled.addListener(
        [this] { Q_EMIT isAutomaticThreadTitlesEnabledChanged(); });
    m_state.sidebar.threadVisibilityMaxAgeDays.addListener([this] { Q_EMIT threadVisibilityMaxAgeDaysChanged(); });
    m_state.sidebar.threadVisibilityMaxPrimaryThreads.addListener(
        [this] { Q_EMIT threadVisibilityMaxPrimaryThreadsChanged(); });
}

QString SettingsViewModel::selectedPermissionMode() const
{
    const auto &v = m_state.preferences.selectedPermissionMode.get();
    return rawValue(v);
}

void SettingsViewModel::setSelectedPermissionMode(const QString &value)
{
    if (const auto parsed = fromRawValue<ToolPermissionMode>(value))
        m_state.preferences.selectedPermissionMode.set(*parsed);
}

bool SettingsViewModel::isSteerQueueingEnabled() const
{
    const auto &v = m_state.preferences.isSteerQueueingEnabled.get();
    return v;
}

void SettingsViewModel::setIsSteerQueueingEnabled(bool value)
{
    m_state.preferences.isSteerQueueingEnabled.set(value);
}

bool SettingsViewModel::isAutomaticThreadTitlesEnabled() const
{
    return m_state.preferences.isAutomaticThreadTitlesEnabled.get();
}

void SettingsViewModel::setIsAutomaticThreadTitlesEnabled(bool value)
{
    m_state.preferences.isAutomaticThreadTitlesEnabled.set(value);
}

int SettingsViewModel::threadVisibilityMaxAgeDays() const
{
    const auto &v = m_state.sidebar.threadVisibilityMaxAgeDays.get();
    return v;
}

void SettingsViewModel::setThreadVisibilityMaxAgeDays(int value)
{
    m_state.sidebar.threadVisibilityMaxAgeDays.set(value);
}

int SettingsViewModel::threadVisibilityMaxPrimaryThreads() const
{
    const auto &v = m_state.sidebar.threadVisibilityMaxPrimaryThreads.get();
    return v;
}

void SettingsViewModel::setThreadVisibilityMaxPrimaryThreads(int value)
{
    m_state.sidebar.threadVisibilityMaxPrimaryThreads.set(value);
}
