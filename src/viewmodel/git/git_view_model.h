#pragma once

#include "model/git_diff_line.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class RunChangesController;
class SourceControl;

// The git panel's repository state (vm.git), and what the run views do with a run's changed files:
// their diffs, copying one, undoing or redoing the run. Reads the source control and the run
// changes; the invokables go to the run changes' operations.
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
    // The undo ("undo") or redo ("redo") running, by run id.
    Q_PROPERTY(QVariantMap runChangeActionsInFlight READ runChangeActionsInFlight NOTIFY runChangeActionsChanged)
    // The "<run id>|<path>" keys of the run files whose diff was copied a moment ago.
    Q_PROPERTY(QStringList diffCopiedKeys READ diffCopiedKeys NOTIFY diffCopiedKeysChanged)

public:
    explicit GitViewModel(const SourceControl &git, QObject *parent);

    QString gitRepositoryRoot() const;
    QString gitBranchName() const;
    QString gitUnavailableReason() const;
    bool gitIsGitHubCLIInstalled() const;
    bool isApplyingGitBulkAction() const;
    bool isLoadingGitData() const;

    QVariantMap runChangeActionsInFlight() const;
    QStringList diffCopiedKeys() const;

    // The run changes, once they exist (before any view reads them).
    void attach(RunChangesController &runChanges);
    // The loaded run diffs by "<run id>|<path>", and the keys being loaded.
    const QHash<QString, QList<GitDiffLine>> &runDiffLinesByKey() const;
    const QSet<QString> &runDiffLoadingKeys() const;
    // Empty refs count as none.
    Q_INVOKABLE void loadRunFileDiff(
        const QString &runID, const QString &path, const QString &baselineRef, const QString &finalRef);
    Q_INVOKABLE void copyRunFileDiff(const QString &runID, const QString &path);
    // "undo" or "redo"; anything else is ignored.
    Q_INVOKABLE void applyRunChangeAction(const QString &action, const QString &runID);

Q_SIGNALS:
    void gitRepositoryRootChanged();
    void gitBranchNameChanged();
    void gitUnavailableReasonChanged();
    void gitIsGitHubCLIInstalledChanged();
    void isApplyingGitBulkActionChanged();
    void isLoadingGitDataChanged();
    void runDiffsChanged();
    void diffCopiedKeysChanged();
    void runChangeActionsChanged();

private:
    const SourceControl &m_git;
    RunChangesController *m_runChanges = nullptr;
};
