#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

struct WindowState;

// The git panel's repository state (vm.git).
// Reads the window's state; a write goes through the property's setter and runs its observers.
class GitViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    Q_PROPERTY(QString gitRepositoryRoot READ gitRepositoryRoot NOTIFY gitRepositoryRootChanged)
    Q_PROPERTY(QString gitBranchName READ gitBranchName NOTIFY gitBranchNameChanged)
    Q_PROPERTY(QString gitUnavailableReason READ gitUnavailableReason NOTIFY gitUnavailableReasonChanged)
    Q_PROPERTY(bool gitIsGitHubCLIInstalled READ gitIsGitHubCLIInstalled NOTIFY gitIsGitHubCLIInstalledChanged)
    Q_PROPERTY(bool isApplyingGitBulkAction READ isApplyingGitBulkAction NOTIFY isApplyingGitBulkActionChanged)
    Q_PROPERTY(bool isLoadingGitData READ isLoadingGitData NOTIFY isLoadingGitDataChanged)

public:
    GitViewModel(WindowState &state, QObject *parent);

    QString gitRepositoryRoot() const;
    QString gitBranchName() const;
    QString gitUnavailableReason() const;
    bool gitIsGitHubCLIInstalled() const;
    bool isApplyingGitBulkAction() const;
    bool isLoadingGitData() const;

Q_SIGNALS:
    void gitRepositoryRootChanged();
    void gitBranchNameChanged();
    void gitUnavailableReasonChanged();
    void gitIsGitHubCLIInstalledChanged();
    void isApplyingGitBulkActionChanged();
    void isLoadingGitDataChanged();
    // The run diffs the window holds or loads changed (C++ readers take them from the state).
    void runDiffsChanged();

private:
    WindowState &m_state;
};
