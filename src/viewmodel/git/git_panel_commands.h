#pragma once

#include "model/git_diff_line.h"

#include <QFuture>
#include <QString>

#include <optional>

// What the diff panel, the GitHub sheet and the version history sheet ask of the window's git.
// SourceControl carries it out; the git views' tests record the calls in its place
// (tests/ui/git). GUI thread only.
//
// Panel operations return at once and show their effects in GitState, their outcome in its action
// notice (and on the window's status line). Sheet operations run in the background and resolve on the GUI thread to
// nothing on success or to one sentence for the sheet's error line; a sheet that closes meanwhile
// does not stop them.
class GitPanelCommands
{
public:
    using SheetResult = QFuture<std::optional<QString>>;

    virtual ~GitPanelCommands() = default;

    // Reads the repository again; requests during a load collapse into one follow-up load.
    virtual void refreshGitState() = 0;
    // Loads one file's rows unless they are loaded or loading.
    virtual void loadGitFileDiff(const QString &filePath) = 0;
    virtual void stageAll() = 0;
    virtual void revertAllUnstaged() = 0;
    // Stages or reverts the unstaged change block the line belongs to.
    virtual void stageGitLine(const QString &filePath, const GitDiffLine &line) = 0;
    virtual void revertGitLine(const QString &filePath, const GitDiffLine &line) = 0;
    // Takes the staged change block the line belongs to out of the index.
    virtual void unstageGitLine(const QString &filePath, const GitDiffLine &line) = 0;
    // Puts the file's unified diff on the window's clipboard.
    virtual void copyGitFileDiff(const QString &filePath) = 0;
    // The user has read the outcome of the last panel action: it goes.
    virtual void dismissActionNotice() = 0;

    virtual SheetResult initializeGitRepository() = 0;
    virtual SheetResult switchGitBranch(const QString &name) = 0;
    virtual SheetResult createGitBranch(const QString &name) = 0;
    virtual SheetResult commitGitChanges(const QString &message, bool stageAll) = 0;
    virtual SheetResult pushGitBranch() = 0;
    virtual SheetResult createPullRequest() = 0;
    // Moves the working tree to the commit, detached.
    virtual SheetResult checkoutGitCommit(const QString &hash) = 0;
};
