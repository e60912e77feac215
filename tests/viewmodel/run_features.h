#pragma once

// The window's features that a send goes through: above the stream, the run diffs and changes,
// the clean-up, the post-run refresh, run completion and the send, built in the window's order.

#include "stream_features.h"
#include "viewmodel/accounts/account_switch_controller.h"
#include "viewmodel/git/run_changes_controller.h"
#include "viewmodel/git/run_diff_controller.h"
#include "viewmodel/runs/finish/post_run_refresh.h"
#include "viewmodel/runs/finish/run_cleanup_controller.h"
#include "viewmodel/runs/finish/run_finish_controller.h"
#include "viewmodel/runs/send/send_controller.h"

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
        // What the composer shows of a send: a refusal, and the content the send took.
        QObject::connect(
            &send, &SendController::refused, &window, [this](const QString &reason) { composer.refuse(reason); });
        QObject::connect(&send, &SendController::composerInputTaken, &window,
            [this](const std::optional<QString> &text, const QSet<QUuid> &attachments, const QSet<QString> &skills) {
                composer.clearSentComposerInput(text, attachments, skills);
            });
    }

    RunDiffController diffs{ runs, activity, conversation, messages, features.services, &window };
    RunChangesController changes{ session, messages, runs, diffs, sourceControl, features.services, &window };
    RunCleanupController cleanup{ RunCleanupController::Context{ .runs = runs,
        .conversation = conversation,
        .activity = activity,
        .messages = messages,
        .session = session,
        .services = features.services,
        .requests = requests,
        .transcripts = transcripts,
        .threads = threads,
        .git = sourceControl,
        .diffs = diffs,
        .changes = changes,
        .metadata = metadata,
        .titles = titles } };
    PostRunRefresh postRunRefresh{ settings, conversation, activity, sounds, messages, session, features.services,
        titles, &window, threads, metadata };
    AccountSwitchController accounts{ session, composer, features.services.accountStore };
    RunFinishController finish{ RunFinishController::Context{ .threads = threads,
        .runs = runs,
        .conversation = conversation,
        .activity = activity,
        .sounds = sounds,
        .messages = messages,
        .session = session,
        .services = features.services,
        .requests = requests,
        .auth = auth,
        .diffs = diffs,
        .cleanup = cleanup,
        .refresh = postRunRefresh,
        .context = context,
        .accounts = accounts } };
    SendController send{ SendController::Context{ .runs = runs,
        .conversation = conversation,
        .activity = activity,
        .messages = messages,
        .session = session,
        .services = features.services,
        .requests = requests,
        .transcripts = transcripts,
        .threads = threads,
        .settings = settings,
        .metadata = metadata,
        .diffs = diffs,
        .finish = finish,
        .context = context,
        .auth = auth } };
};
