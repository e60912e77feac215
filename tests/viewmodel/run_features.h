#pragma once

// The window's features that a send goes through: above the stream, the run diffs and changes,
// the clean-up, the post-run refresh, run completion and the send, built in the window's order.

#include "stream_features.h"
#include "viewmodel/git/run_changes_controller.h"
#include "viewmodel/git/run_diff_controller.h"
#include "viewmodel/runs/post_run_refresh.h"
#include "viewmodel/runs/run_cleanup_controller.h"
#include "viewmodel/runs/run_finish_controller.h"
#include "viewmodel/runs/send_controller.h"

struct RunFeatures : StreamFeatures {
    explicit RunFeatures(Services services)
        : StreamFeatures(std::move(services))
    { }

    RunDiffController diffs{ state, activity, messages, features.services, edits, render, &window };
    RunChangesController changes{ state, session, messages, edits, diffs, sourceControl, *features.services.clock,
        &window };
    RunCleanupController cleanup{ state, conversation, activity, messages, session, features.services, permissions,
        transcripts, threads, sourceControl, render, diffs, metadata, titles };
    PostRunRefresh postRunRefresh{ state, conversation, activity, sounds, messages, session, features.services, titles,
        &window, threads, metadata };
    RunFinishController finish{ state, conversation, activity, sounds, messages, session, features.services, plans,
        auth, diffs, cleanup, postRunRefresh, context };
    SendController send{ state, conversation, activity, sounds, messages, session, features.services, permissions,
        transcripts, threads, sourceControl, settings, metadata, persistence, render, diffs, finish, cleanup, views,
        context, composer, [this](const QUuid &runID) { return makeStreamEventBuffer(runID); } };
};
