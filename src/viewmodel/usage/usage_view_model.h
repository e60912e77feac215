#pragma once

#include "model/provider_usage_summary.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class Clock;
class UsageDashboardViewModel;
struct UsageState;
template <typename T> class Published;

// Usage figures of the window (vm.usage).
// Reads the usage feature's state.
class UsageViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    Q_PROPERTY(bool isRefreshingUsageData READ isRefreshingUsageData NOTIFY isRefreshingUsageDataChanged)
    Q_PROPERTY(bool hasLoadedUsageData READ hasLoadedUsageData NOTIFY hasLoadedUsageDataChanged)
    Q_PROPERTY(
        bool isAwaitingUsageTokenRefresh READ isAwaitingUsageTokenRefresh NOTIFY isAwaitingUsageTokenRefreshChanged)
    Q_PROPERTY(QDateTime claudeUsageLastUpdatedAt READ claudeUsageLastUpdatedAt NOTIFY claudeUsageLastUpdatedAtChanged)
    Q_PROPERTY(QDateTime codexUsageLastUpdatedAt READ codexUsageLastUpdatedAt NOTIFY codexUsageLastUpdatedAtChanged)
    // The Claude and Codex rings and the one-line status of the composer's usage row: a
    // ProviderUsageSummary (the usage views' providerUsageSummary value type).
    Q_PROPERTY(QVariant summary READ summaryValue NOTIFY summaryChanged)
    // The usage dashboard of the usage section.
    Q_PROPERTY(UsageDashboardViewModel *dashboard READ dashboard CONSTANT)

public:
    UsageViewModel(
        const UsageState &state, const Published<bool> &isCodexConnected, const Clock &clock, QObject *parent);

    UsageDashboardViewModel *dashboard() const { return m_dashboard; }

    bool isRefreshingUsageData() const;
    bool hasLoadedUsageData() const;
    bool isAwaitingUsageTokenRefresh() const;
    QDateTime claudeUsageLastUpdatedAt() const;
    QDateTime codexUsageLastUpdatedAt() const;
    ProviderUsageSummary summary() const;
    QVariant summaryValue() const { return QVariant::fromValue(summary()); }

Q_SIGNALS:
    void isRefreshingUsageDataChanged();
    void hasLoadedUsageDataChanged();
    void isAwaitingUsageTokenRefreshChanged();
    void claudeUsageLastUpdatedAtChanged();
    void codexUsageLastUpdatedAtChanged();
    void summaryChanged();

private:
    const UsageState &m_state;
    UsageDashboardViewModel *m_dashboard = nullptr;
};
