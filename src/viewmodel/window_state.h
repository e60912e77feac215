#pragma once

#include "viewmodel/composer_input_state.h"
#include "viewmodel/conversation_state.h"
#include "viewmodel/git_state.h"
#include "viewmodel/message_cache_state.h"
#include "viewmodel/peer_state.h"
#include "viewmodel/pending_requests_state.h"
#include "viewmodel/preferences_state.h"
#include "viewmodel/run_table_state.h"
#include "viewmodel/session_state.h"
#include "viewmodel/sidebar_state.h"
#include "viewmodel/subagent_state.h"
#include "viewmodel/thread_metadata_state.h"
#include "viewmodel/title_state.h"
#include "viewmodel/transcript_watch_state.h"
#include "viewmodel/usage_state.h"

// All state of one window, grouped by concern. Plain data: the operations live in the controllers
// (which take a WindowState& and the Services), the QML faces only read it and forward writes to
// the published properties' setters. Owned by the window's AppViewModel; GUI thread only.
struct WindowState {
    SessionState session;
    PreferencesState preferences;
    SidebarState sidebar;
    ThreadMetadataState metadata;
    ConversationState conversation;
    ComposerInputState composerInput;
    MessageCacheState messageCache;
    RunTableState runs;
    PendingRequestsState requests;
    TranscriptWatchState transcriptWatches;
    SubagentState subagents;
    TitleState titles;
    PeerState peers;
    GitState git;
    UsageState usage;

    WindowState() = default;
    WindowState(const WindowState &) = delete;
    WindowState &operator=(const WindowState &) = delete;
};
