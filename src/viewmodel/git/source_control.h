#pragma once

#include "viewmodel/git/git_state.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class Conversation;
class RunActivity;

// The git panel's loads of the current project: one at a time, exactly one more when one is asked
// for during a load, a superseded result dropped, nothing shown once signed out. What reads the
// repository is filled in by the window's git (the hook below, which follows the runs' edits and
// the running runs itself); an empty snapshot loader ends a refresh at once. The only writer of
// GitState. GUI thread.
class SourceControl
{
public:
    SourceControl(const RunActivity &activity, const Conversation &conversation);

    static constexpr int activeRunCommitLimit = 30;
    static constexpr int idleCommitLimit = 80;

    const GitState &state() const { return m_state; }

    // Starts a git load of the current project unless one runs; then exactly one more follows.
    void refreshGitState();
    // The load of this request ended and its result was applied: false when a newer request
    // superseded it (its result is to be dropped).
    bool finishGitRefresh(const QUuid &requestID);
    // Signed out: no repository is shown.
    void resetAfterSignOut();
    // What the window's git panel shows of the project: its repository root, changed files and
    // whether a stage-all or revert-all runs. Run diffs, copies and undo work in that repository.
    void adoptPanelRepository(const std::optional<QString> &root, const QList<GitDiffFile> &diffFiles,
        const QString &branchName, const QString &unavailableReason, bool bulkActionRunning);

    // Filled by the git engine: reads the project's snapshot off the GUI thread with at most
    // `commitLimit` commits and applies it unless finishGitRefresh(requestID) says it was superseded.
    std::function<void(const QUuid &requestID, const QString &projectPath, int commitLimit)> loadRepositorySnapshot;

private:
    GitState m_state;
    const RunActivity &m_activity;
    const Conversation &m_conversation;

public:
    // Transitional: direct writes for the tests that still set the state by hand.
    GitState &legacyState() { return m_state; }
};
