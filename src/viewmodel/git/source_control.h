#pragma once

#include "git/diff_copied_marks.h"
#include "git/git_actions.h"
#include "git/git_refresh_scheduler.h"
#include "viewmodel/git/git_panel_commands.h"
#include "viewmodel/git/git_state.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

class Conversation;
class RunActivity;
class Runs;
class Session;
class Threads;
struct Services;

// The window's git, the only writer of GitState: snapshot loads through the refresh scheduler,
// per-file diffs, block and bulk stage and revert, diff copies and the sheet operations, for the
// project folder the window follows. Every git command runs on a thread of its own; its result is
// applied here on the GUI thread, and dropped when the window is gone by then.
//
// It follows the window by itself: the folder is the selected thread's, else the new chat's chosen
// project, else the first listed folder (none when there is none, which shows no repository
// without asking git); while signed in it reads the repository whenever that folder or the
// conversation on show changes. While a run of the window works a snapshot lists fewer commits and
// keeps the loaded diffs of files still changed, the runs' edits refresh after a short quiet
// spell, and a loop refreshes on a period; when the last run ends it refreshes at once. Signing out
// forgets the repository. Status texts go to the window's status line, a checkout reloads the
// window's sessions, and copies go to the window's clipboard. GUI thread.
class SourceControl : public QObject, public GitPanelCommands
{
    Q_OBJECT

public:
    // `services` (its clock and clipboard) must outlive the feature.
    SourceControl(const Services &services, Session &session, Threads &threads, const Conversation &conversation,
        const RunActivity &activity, const Runs &runs);

    static constexpr int idleCommitLimit = 80;
    static constexpr int activeRunCommitLimit = 30;

    const GitState &state() const { return m_state; }

    // The folder the window's git follows, by the window's target-folder rule; empty for none.
    QString followedProjectPath() const;
    // Takes effect with the next refresh.
    void setProjectPath(const QString &path);
    void setRunActive(bool active);
    // A run edited files: one refresh a short while after the last edit of a burst, while a run works.
    void noteRunFileEdits();
    // Signed out: the window's runs count as gone (without the read a run's end makes), the timers
    // stop, no load counts as running, and the repository's data, loaded diffs and marks go back
    // to their initial values.
    void reset();

    // Reads the repository again while signed in (signed out nothing is read); requests during a
    // load collapse into one follow-up load.
    void refreshGitState() override;
    void loadGitFileDiff(const QString &filePath) override;
    void stageAll() override;
    void revertAllUnstaged() override;
    void stageGitLine(const QString &filePath, const GitDiffLine &line) override;
    void revertGitLine(const QString &filePath, const GitDiffLine &line) override;
    void unstageGitLine(const QString &filePath, const GitDiffLine &line) override;
    void copyGitFileDiff(const QString &filePath) override;
    void dismissActionNotice() override;

    SheetResult initializeGitRepository() override;
    SheetResult switchGitBranch(const QString &name) override;
    SheetResult createGitBranch(const QString &name) override;
    SheetResult commitGitChanges(const QString &message, bool stageAll) override;
    SheetResult pushGitBranch() override;
    SheetResult createPullRequest() override;
    SheetResult checkoutGitCommit(const QString &hash) override;

private:
    void followWindow(const Runs &runs);
    // Takes up the window's project folder, refreshing when it or the conversation changed.
    void follow(bool conversationChanged);
    void followAuthState();
    bool isSignedIn() const;
    void startSnapshotLoad(const QUuid &requestID);
    void runBulkAction(GitActions::BulkAction action);
    void runLineAction(GitActions::LineAction action, const QString &filePath, const GitDiffLine &line);
    // An action of the panel starts (its earlier outcome goes) or ends with `text`: on the status
    // line, and in the panel's notice where it ended.
    void startPanelAction(const QString &progressText);
    void finishPanelAction(const QString &text, bool isFailure);
    SheetResult runSheetAction(const GitActions::SheetRequest &request);
    template <typename Change> void change(Change change)
    {
        GitRepositoryView next = m_state.repository.get();
        change(next);
        m_state.repository.set(std::move(next));
    }

    GitState m_state;
    const Services &m_services;
    Session &m_session;
    Threads &m_threads;
    const Conversation &m_conversation;
    const RunActivity &m_activity;
    GitRefreshScheduler m_scheduler;
    DiffCopiedMarks m_copiedMarks;
    // The block patches of each loaded file, by patch id; dropped with the loaded rows.
    QHash<QString, QHash<QString, QString>> m_patchesByFile;
};
