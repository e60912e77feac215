#pragma once

#include "viewmodel/settings/preferences_state.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class Settings;

// Settings of the window that new chats and the thread list follow (vm.settings).
// Reads the window's state; a write goes through the property's setter and runs its observers.
class SettingsViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    Q_PROPERTY(QString selectedPermissionMode READ selectedPermissionMode WRITE setSelectedPermissionMode NOTIFY
            selectedPermissionModeChanged)
    // The mode shown outside plan mode (the settings' default-permissions picker).
    Q_PROPERTY(QString nonPlanPermissionMode READ nonPlanPermissionMode NOTIFY selectedPermissionModeChanged)
    Q_PROPERTY(bool isSteerQueueingEnabled READ isSteerQueueingEnabled WRITE setIsSteerQueueingEnabled NOTIFY
            isSteerQueueingEnabledChanged)
    Q_PROPERTY(bool isAutomaticThreadTitlesEnabled READ isAutomaticThreadTitlesEnabled WRITE
            setIsAutomaticThreadTitlesEnabled NOTIFY isAutomaticThreadTitlesEnabledChanged)
    Q_PROPERTY(int threadVisibilityMaxAgeDays READ threadVisibilityMaxAgeDays WRITE setThreadVisibilityMaxAgeDays NOTIFY
            threadVisibilityMaxAgeDaysChanged)
    Q_PROPERTY(int threadVisibilityMaxPrimaryThreads READ threadVisibilityMaxPrimaryThreads WRITE
            setThreadVisibilityMaxPrimaryThreads NOTIFY threadVisibilityMaxPrimaryThreadsChanged)

public:
    SettingsViewModel(Settings &settings, QObject *parent);

    QString selectedPermissionMode() const;
    void setSelectedPermissionMode(const QString &value);
    QString nonPlanPermissionMode() const;
    // The lasting mode chosen in the settings: it becomes current (leaving plan mode) and is the one
    // plan mode returns to.
    Q_INVOKABLE void selectApprovalMode(const QString &value);
    bool isSteerQueueingEnabled() const;
    void setIsSteerQueueingEnabled(bool value);
    bool isAutomaticThreadTitlesEnabled() const;
    void setIsAutomaticThreadTitlesEnabled(bool value);
    int threadVisibilityMaxAgeDays() const;
    void setThreadVisibilityMaxAgeDays(int value);
    int threadVisibilityMaxPrimaryThreads() const;
    void setThreadVisibilityMaxPrimaryThreads(int value);

Q_SIGNALS:
    void selectedPermissionModeChanged();
    void isSteerQueueingEnabledChanged();
    void isAutomaticThreadTitlesEnabledChanged();
    void threadVisibilityMaxAgeDaysChanged();
    void threadVisibilityMaxPrimaryThreadsChanged();

private:
    Settings &m_settings;
    const PreferencesState &m_state;
};
