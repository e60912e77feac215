#pragma once

#include "git/git_actions.h"
#include "ui/git/git_view_state.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the diff panel, the GitHub sheet and the version history sheet ask of a window's git: the
// state they show and the operations they call. GUI thread only.
//
// Panel operations return at once and show their effects in the state (and failures in the status
// text). Sheet operations run in the background and resolve on the GUI thread to nothing on success
// or to one sentence for the sheet's error line; a sheet that closes meanwhile does not stop them.
// A subclass implements the operations and changes the state only through publish().
class GitViewController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the window")
    Q_PROPERTY(bool hasRepository READ hasRepository NOTIFY repositoryChanged)
    Q_PROPERTY(QString repositoryRoot READ repositoryRootText NOTIFY repositoryChanged)
    Q_PROPERTY(QString branchName READ branchName NOTIFY repositoryChanged)
    Q_PROPERTY(bool isLoadingGitData READ isLoadingGitData NOTIFY loadingChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)

public:
    using SheetResult = QFuture<std::optional<QString>>;

    explicit GitViewController(QObject *parent = nullptr);

    const GitViewState &state() const { return m_state; }
    const QString &statusText() const { return m_statusText; }
    bool hasRepository() const { return m_state.repositoryRoot.has_value(); }
    QString repositoryRootText() const { return m_state.repositoryRoot.value_or(QString()); }
    const QString &branchName() const { return m_state.branchName; }
    bool isLoadingGitData() const { return m_state.isLoadingGitData; }

    // The parts of the state the actions' rules read.
    GitActions::RepositoryState repositoryState() const;
    bool canPushGitBranch() const { return GitActions::canPushGitBranch(repositoryState()); }
    bool isGitLineActionInFlight(const QString &filePath, const GitDiffLine &line) const;

    // Reads the repository again; requests during a load collapse into one follow-up load.
    Q_INVOKABLE virtual void refreshGitState() = 0;
    // Loads one file's rows unless they are loaded or loading.
    virtual void loadGitFileDiff(const QString &filePath) = 0;
    virtual void stageAll() = 0;
    virtual void revertAllUnstaged() = 0;
    // Stages or reverts the unstaged change block the line belongs to.
    virtual void stageGitLine(const QString &filePath, const GitDiffLine &line) = 0;
    virtual void revertGitLine(const QString &filePath, const GitDiffLine &line) = 0;
    // Takes the staged change block the line belongs to out of the index.
    virtual void unstageGitLine(const QString &filePath, const GitDiffLine &line) = 0;
    // Puts the file's unified diff on the clipboard.
    virtual void copyGitFileDiff(const QString &filePath) = 0;

    virtual SheetResult initializeGitRepository() = 0;
    virtual SheetResult switchGitBranch(const QString &name) = 0;
    virtual SheetResult createGitBranch(const QString &name) = 0;
    virtual SheetResult commitGitChanges(const QString &message, bool stageAll) = 0;
    virtual SheetResult pushGitBranch() = 0;
    virtual SheetResult createPullRequest() = 0;
    // Moves the working tree to the commit, detached.
    virtual SheetResult checkoutGitCommit(const QString &hash) = 0;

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
    // Every write of the status text, also of the text it already had: the window's one status
    // line shows the last write of any of its writers.
    void statusTextChanged();

protected:
    // Stores the whole state, then announces each part that changed, so a listener always reads a
    // consistent state.
    void publish(GitViewState next);
    void setStatusText(const QString &text);

private:
    GitViewState m_state;
    QString m_statusText;
};
