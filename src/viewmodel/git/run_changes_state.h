#pragma once

#include "model/agent_run_change_action.h"
#include "model/git_diff_line.h"
#include "viewmodel/base/published.h"
#include "viewmodel/git/git_state.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// What the run views show of the files runs changed: each file's diff rows by "<run id>|<path>"
// and the keys being loaded, the copies under way and the keys copied a moment ago, and the undo
// or redo running, and what the cards' last actions came to. Written by RunChangesController only.
struct RunChangesState {
    Published<QHash<QString, QList<GitDiffLine>>> runDiffLinesByKey;
    Published<QSet<QString>> runDiffLoadingKeys;
    Published<QSet<QString>> diffCopyLoadingKeys;
    Published<QSet<QString>> diffCopiedKeys;
    // An undo or redo of a run's edits runs (one at a time in the window).
    Published<bool> isApplyingGitBulkAction{ false };
    Published<QHash<QString, AgentRunChangeAction>> runChangeActionInFlightByRunID;
    // What the last undo, redo or copy of each run's card came to, by run id, until the user
    // dismisses it or takes another there.
    Published<QHash<QString, GitActionNotice>> noticeByRunID;
};
