#pragma once

// The window's features that a send goes through: above the stream, the run diffs and changes,
// the clean-up, the post-run refresh, run completion and the send, built in the window's order.

#include "stream_features.h"
#include "viewmodel/accounts/account_switch_controller.h"
#include "viewmodel/git/run_changes_controller.h"
#include "viewmodel/git/run_diff_controller.h"
#include "viewmodel/run_control/post_run_refresh.h"
#include "viewmodel/run_control/run_cleanup_controller.h"
#include "viewmodel/run_control/run_finish_controller.h"
#include "viewmodel/run_control/send_controller.h"

struct RunFeatures : StreamFeatures {
    explicit RunFeatures(Services services)
        : StreamFeatures(std::move(services))
    {
        // As the window connects them: a created file's rows, and the sign-out.
        QObject::connect(&runs, &Runs::createdFileDiffRecorded, &window,
            [this](const QString &runID, const QString &path, const QList<GitDiffLine> &rows) {
                changes.adoptCreatedFileDiff(runID, path, rows);
            });
        QObject::connect(&session, &Session::signedOut, &window, [this] { changes.resetAfterSignOut(); });
    }

    RunDiffController diffs{ runs, activity, conversation, messages, features.services, &window };
    RunChangesController changes{ session, messages, runs, diffs, sourceControl, features.services, &window };
    RunCleanupController cleanup{ runs, conversation, activity, messages, session, features.services, requests,
        transcripts, threads, sourceControl, diffs, changes, metadata, titles };
    PostRunRefresh postRunRefresh{ settings, conversation, activity, sounds, messages, session, features.services,
        titles, &window, threads, metadata };
    AccountSwitchController accounts{ session, composer, features.services.accountStore };
    RunFinishController finish{ threads, runs, conversation, activity, sounds, messages, session, features.services,
        requests, auth, diffs, cleanup, postRunRefresh, context, accounts };
    SendController send{ runs, conversation, activity, messages, session, features.services, requests, transcripts,
        threads, settings, metadata, diffs, finish, context, composer, auth };
};
