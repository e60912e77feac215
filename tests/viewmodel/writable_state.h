#pragma once

// Transitional: the state of a window's features, writable, for the tests that still set it by
// hand. Each feature's state is written by that feature only; these tests are rewritten to drive
// the features through their operations. The watches, subagents and titles are read only.

#include "viewmodel/activity/run_activity.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/git/run_changes_controller.h"
#include "viewmodel/git/source_control.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/requests/requests.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/subagents/subagent_controller.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/titles/thread_title_controller.h"
#include "viewmodel/transcripts/transcript_sync_controller.h"
#include "viewmodel/usage/usage.h"
#include "viewmodel/window/app_view_model.h"

struct WritableState {
    explicit WritableState(AppViewModel &vm)
        : messages(vm.messagesFeature())
        , transcriptWatches(vm.transcriptSyncController().state())
        , titles(vm.threadTitleController().state())
    { }

    Messages &messages;
    const TranscriptWatchState &transcriptWatches;
    const TitleState &titles;
};
