#pragma once

// Transitional: the state of a window's features, writable, for the tests that still set it by
// hand. Each feature's state is written by that feature only; these tests are rewritten to drive
// the features through their operations.

#include "viewmodel/requests/requests.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/window/app_view_model.h"

struct WritableState {
    explicit WritableState(AppViewModel &vm)
        : session(vm.sessionFeature().legacyState())
        , preferences(vm.settingsFeature().legacyState())
        , metadata(vm.metadataFeature().legacyState())
        , messages(vm.messagesFeature())
        , activity(vm.activityFeature().legacyState())
        , sidebar(vm.threadsFeature().legacyState())
        , conversation(vm.conversationFeature().legacyState())
        , composerInput(vm.state().composerInput)
        , messageCache(vm.conversationFeature().legacyCache())
        , runs(vm.runsFeature().legacyState())
        , requests(vm.requestsFeature().legacyState())
        , transcriptWatches(vm.state().transcriptWatches)
        , subagents(vm.state().subagents)
        , titles(vm.state().titles)
        , git(vm.state().git)
        , usage(vm.state().usage)
    { }

    SessionState &session;
    PreferencesState &preferences;
    ThreadMetadataState &metadata;
    Messages &messages;
    RunActivityState &activity;
    SidebarState &sidebar;
    ConversationState &conversation;
    ComposerInputState &composerInput;
    MessageCacheState &messageCache;
    RunTableState &runs;
    PendingRequestsState &requests;
    TranscriptWatchState &transcriptWatches;
    SubagentState &subagents;
    TitleState &titles;
    GitState &git;
    UsageState &usage;
};
