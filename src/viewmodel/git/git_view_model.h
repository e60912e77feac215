#pragma once

#include "model/git_diff_line.h"
#include "viewmodel/git/git_panel_view_model.h"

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

// The window's git (vm.git): the face the diff panel and the git sheets drive (`panel`), and what
// the run views do with a run's changed files: their diffs, copying one, undoing or redoing the
// run. The invokables go to the run changes' operations.
class GitViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    // The window's repository, as the diff panel and the git sheets show and change it.
    Q_PROPERTY(GitPanelViewModel *panel READ panel CONSTANT)
    // An undo or redo of a run's edits runs.
    Q_PROPERTY(bool isApplyingGitBulkAction READ isApplyingGitBulkAction NOTIFY isApplyingGitBulkActionChanged)
    // The undo ("undo") or redo ("redo") running, by run id.
    Q_PROPERTY(QVariantMap runChangeActionsInFlight READ runChangeActionsInFlight NOTIFY runChangeActionsChanged)
    // The "<run id>|<path>" keys of the run files whose diff was copied a moment ago.
    Q_PROPERTY(QStringList diffCopiedKeys READ diffCopiedKeys NOTIFY diffCopiedKeysChanged)
    // What each run card's last undo, redo or copy came to, by run id: {"text", "isFailure"}.
    Q_PROPERTY(QVariantMap runChangeNotices READ runChangeNotices NOTIFY runChangeNoticesChanged)

public:
    GitViewModel(SourceControl &git, QObject *parent);

    GitPanelViewModel *panel() const { return m_panel; }
    bool isApplyingGitBulkAction() const;

    QVariantMap runChangeActionsInFlight() const;
    QStringList diffCopiedKeys() const;
    QVariantMap runChangeNotices() const;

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
    Q_INVOKABLE void dismissRunChangeNotice(const QString &runID);

Q_SIGNALS:
    void isApplyingGitBulkActionChanged();
    void runDiffsChanged();
    void diffCopiedKeysChanged();
    void runChangeActionsChanged();
    void runChangeNoticesChanged();

private:
    GitPanelViewModel *m_panel = nullptr;
    RunChangesController *m_runChanges = nullptr;
};
