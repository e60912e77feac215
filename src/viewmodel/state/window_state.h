#pragma once

#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/state/composer_input_state.h"
#include "viewmodel/state/git_state.h"
#include "viewmodel/state/subagent_state.h"
#include "viewmodel/state/title_state.h"
#include "viewmodel/state/transcript_watch_state.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/usage/usage_state.h"

// All state of one window, grouped by concern. Plain data: the operations live in the controllers
// (which take a WindowState& and the Services), the QML faces only read it and forward writes to
// the published properties' setters. Owned by the window's AppViewModel; GUI thread only.
struct WindowState {
    WindowState(const Session &sessionOwner, const Settings &settingsOwner, const ThreadMetadata &metadataOwner,
        const Messages &messagesOwner, const RunActivity &activityOwner, const Conversation &conversationOwner,
        const Threads &threadsOwner)
        : session(sessionOwner.state())
        , preferences(settingsOwner.state())
        , sidebar(threadsOwner.state())
        , metadata(metadataOwner.state())
        , messages(messagesOwner)
        , activity(activityOwner.state())
        , conversation(conversationOwner.state())
        , messageCache(conversationOwner.cache())
    { }

    const SessionState &session;
    const PreferencesState &preferences;
    const SidebarState &sidebar;
    const ThreadMetadataState &metadata;
    const Messages &messages;
    const RunActivityState &activity;
    const ConversationState &conversation;
    ComposerInputState composerInput;
    const MessageCacheState &messageCache;
    TranscriptWatchState transcriptWatches;
    SubagentState subagents;
    TitleState titles;
    GitState git;
    UsageState usage;

    WindowState() = default;
    WindowState(const WindowState &) = delete;
    WindowState &operator=(const WindowState &) = delete;
};
