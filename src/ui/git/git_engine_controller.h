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
// It knows nothing of agent runs, so it reads the repository as a window with no run active does
// (80 commits, every loaded diff discarded by a new snapshot).
class GitEngineController : public GitViewController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the window")
    Q_PROPERTY(QString projectPath READ projectPath WRITE setProjectPath NOTIFY projectPathChanged)

public:
    // `clock` must outlive the controller.
    explicit GitEngineController(Clock &clock, QObject *parent = nullptr);

    QString projectPath() const { return m_projectPath; }
    // The folder whose repository is shown, and where a new one is created. Takes effect with the
    // next refresh.
    void setProjectPath(const QString &path);

    // Puts text on the clipboard and says whether it took it; the system clipboard by default.
    void setClipboardWriter(std::function<bool(const QString &)> writer) { m_writeClipboard = std::move(writer); }

    void refreshGitState() override;
    void loadGitFileDiff(const QString &filePath) override;
    void stageAll() override;
    void revertAllUnstaged() override;
    void stageGitLine(const QString &filePath, const GitDiffLine &line) override;
    void revertGitLine(const QString &filePath, const GitDiffLine &line) override;
    void copyGitFileDiff(const QString &filePath) override;

    SheetResult initializeGitRepository() override;
    SheetResult switchGitBranch(const QString &name) override;
    SheetResult createGitBranch(const QString &name) override;
    SheetResult commitGitChanges(const QString &message, bool stageAll) override;
    SheetResult pushGitBranch() override;
    SheetResult createPullRequest() override;
    SheetResult checkoutGitCommit(const QString &hash) override;

    static constexpr int commitLimit = 80;

Q_SIGNALS:
    void projectPathChanged();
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
    GitRefreshScheduler m_scheduler;
    DiffCopiedMarks m_copiedMarks;
    // The block patches of each loaded file, by patch id; dropped with the loaded rows.
    QHash<QString, QHash<QString, QString>> m_patchesByFile;
    std::function<bool(const QString &)> m_writeClipboard;
};
