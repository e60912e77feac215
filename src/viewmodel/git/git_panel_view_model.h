#pragma once

#include "git/git_actions.h"
#include "viewmodel/git/git_panel_commands.h"
#include "viewmodel/git/git_state.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the diff panel, the GitHub sheet and the version history sheet bind to (vm.git.panel): the
// window's repository as GitState holds it, and the operations they call, which go to the
// window's git. Keeps nothing of its own. GUI thread only.
class GitPanelViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by AppViewModel")
    Q_PROPERTY(bool hasRepository READ hasRepository NOTIFY repositoryChanged)
    Q_PROPERTY(QString repositoryRoot READ repositoryRootText NOTIFY repositoryChanged)
    Q_PROPERTY(QString branchName READ branchName NOTIFY repositoryChanged)
    Q_PROPERTY(bool isLoadingGitData READ isLoadingGitData NOTIFY loadingChanged)
    // What the panel's last action came to, in full; empty while there is nothing to say.
    Q_PROPERTY(QString actionNotice READ actionNotice NOTIFY actionNoticeChanged)
    Q_PROPERTY(bool actionNoticeIsFailure READ actionNoticeIsFailure NOTIFY actionNoticeChanged)

public:
    using SheetResult = GitPanelCommands::SheetResult;

    GitPanelViewModel(const GitState &git, GitPanelCommands &commands, QObject *parent = nullptr);

    const GitRepositoryView &state() const { return m_git.repository.get(); }
    bool hasRepository() const { return state().repositoryRoot.has_value(); }
    QString repositoryRootText() const { return state().repositoryRoot.value_or(QString()); }
    const QString &branchName() const { return state().branchName; }
    bool isLoadingGitData() const { return state().isLoadingGitData; }
    QString actionNotice() const { return state().actionNotice ? state().actionNotice->text : QString(); }
    bool actionNoticeIsFailure() const { return state().actionNotice && state().actionNotice->isFailure; }

    // The parts of the state the actions' rules read.
    GitActions::RepositoryState repositoryState() const { return state().actionsState(); }
    bool canPushGitBranch() const { return GitActions::canPushGitBranch(repositoryState()); }
    bool isGitLineActionInFlight(const QString &filePath, const GitDiffLine &line) const;

    Q_INVOKABLE void refreshGitState() { m_commands.refreshGitState(); }
    void loadGitFileDiff(const QString &filePath) { m_commands.loadGitFileDiff(filePath); }
    void stageAll() { m_commands.stageAll(); }
    void revertAllUnstaged() { m_commands.revertAllUnstaged(); }
    void stageGitLine(const QString &filePath, const GitDiffLine &line) { m_commands.stageGitLine(filePath, line); }
    void revertGitLine(const QString &filePath, const GitDiffLine &line) { m_commands.revertGitLine(filePath, line); }
    void unstageGitLine(const QString &filePath, const GitDiffLine &line) { m_commands.unstageGitLine(filePath, line); }
    void copyGitFileDiff(const QString &filePath) { m_commands.copyGitFileDiff(filePath); }
    Q_INVOKABLE void dismissActionNotice() { m_commands.dismissActionNotice(); }

    SheetResult initializeGitRepository() { return m_commands.initializeGitRepository(); }
    SheetResult switchGitBranch(const QString &name) { return m_commands.switchGitBranch(name); }
    SheetResult createGitBranch(const QString &name) { return m_commands.createGitBranch(name); }
    SheetResult commitGitChanges(const QString &message, bool stageAll)
    {
        return m_commands.commitGitChanges(message, stageAll);
    }
    SheetResult pushGitBranch() { return m_commands.pushGitBranch(); }
    SheetResult createPullRequest() { return m_commands.createPullRequest(); }
    SheetResult checkoutGitCommit(const QString &hash) { return m_commands.checkoutGitCommit(hash); }

Q_SIGNALS:
    // The snapshot's fields (root, branches, summaries, push, commits, files) or the target folder.
    void repositoryChanged();
    // Loaded rows or the paths being loaded.
    void diffLinesChanged();
    void diffContentRefreshGenerationChanged();
    void copyKeysChanged();
    // Block actions in flight, or the bulk action flag.
    void actionsInFlightChanged();
    void loadingChanged();
    void actionNoticeChanged();

private:
    // Announces each part of the repository that differs from `previous`.
    void announceChanges(const GitRepositoryView &previous);

    const GitState &m_git;
    GitPanelCommands &m_commands;
};
