#pragma once

#include "git/diff_copied_marks.h"
#include "git/git_refresh_scheduler.h"
#include "ui/git/git_view_controller.h"

#include <QtQml/qqmlregistration.h>

#include <functional>

class Clock;

// The git views' controller over the git engine, for the project folder it is given: snapshot
// loads through the refresh scheduler, per-file diffs, block and bulk stage and revert, diff copies
// and the sheet operations. Every git command runs on a thread of its own; its result is applied
// here on the GUI thread, and dropped when the controller is gone by then.
//
// The window tells it whether an agent run is working (runActive) and when a run edited files.
// While a run works a snapshot lists fewer commits and keeps the loaded diffs of files still
// changed, edits refresh after a short quiet spell, and a loop refreshes on a period; when the last
// run ends it refreshes at once.
class GitEngineController : public GitViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the window")
    Q_PROPERTY(QString projectPath READ projectPath WRITE setProjectPath NOTIFY projectPathChanged)
    Q_PROPERTY(bool runActive READ isRunActive WRITE setRunActive NOTIFY runActiveChanged)

public:
    // `clock` must outlive the controller.
    explicit GitEngineController(Clock &clock, QObject *parent = nullptr);

    QString projectPath() const { return m_projectPath; }
    // The folder whose repository is shown, and where a new one is created; empty for none, which
    // shows no repository without asking git. Takes effect with the next refresh.
    void setProjectPath(const QString &path);

    bool isRunActive() const { return m_runActive; }
    void setRunActive(bool active);
    // A run edited files: one refresh a short while after the last edit of a burst, while a run works.
    Q_INVOKABLE void noteRunFileEdits();
    // The window was signed out: its runs count as gone (without the read a run's end makes), the
    // timers stop, no load counts as running, and the repository's data, loaded diffs and marks go
    // back to their initial values.
    Q_INVOKABLE void reset();

    // Puts text on the clipboard and says whether it took it; the system clipboard by default.
    void setClipboardWriter(std::function<bool(const QString &)> writer) { m_writeClipboard = std::move(writer); }
    const std::function<bool(const QString &)> &clipboardWriter() const { return m_writeClipboard; }

    void refreshGitState() override;
    void loadGitFileDiff(const QString &filePath) override;
    void stageAll() override;
    void revertAllUnstaged() override;
    void stageGitLine(const QString &filePath, const GitDiffLine &line) override;
    void revertGitLine(const QString &filePath, const GitDiffLine &line) override;
    void unstageGitLine(const QString &filePath, const GitDiffLine &line) override;
    void copyGitFileDiff(const QString &filePath) override;

    SheetResult initializeGitRepository() override;
    SheetResult switchGitBranch(const QString &name) override;
    SheetResult createGitBranch(const QString &name) override;
    SheetResult commitGitChanges(const QString &message, bool stageAll) override;
    SheetResult pushGitBranch() override;
    SheetResult createPullRequest() override;
    SheetResult checkoutGitCommit(const QString &hash) override;

    static constexpr int idleCommitLimit = 80;
    static constexpr int activeRunCommitLimit = 30;

Q_SIGNALS:
    void projectPathChanged();
    void runActiveChanged();
    // A commit was checked out: the window's sessions should be read again.
    void sessionsReloadRequested();

private:
    void startSnapshotLoad(const QUuid &requestID);
    void runBulkAction(GitActions::BulkAction action);
    void runLineAction(GitActions::LineAction action, const QString &filePath, const GitDiffLine &line);
    SheetResult runSheetAction(const GitActions::SheetRequest &request);
    template <typename Change> void change(Change change)
    {
        GitViewState next = state();
        change(next);
        publish(std::move(next));
    }

    QString m_projectPath;
    bool m_runActive = false;
    GitRefreshScheduler m_scheduler;
    DiffCopiedMarks m_copiedMarks;
    // The block patches of each loaded file, by patch id; dropped with the loaded rows.
    QHash<QString, QHash<QString, QString>> m_patchesByFile;
    std::function<bool(const QString &)> m_writeClipboard;
};
