#pragma once

// The features below the runs, built as a window builds them and in the same order, over a test's
// services: the session, settings, thread metadata, the conversation's rows, run activity, the
// conversation and the thread list, with the sidebar's face. For the tests of one of them; nothing
// above the thread list (runs, requests, titles, peers) exists.

#include "viewmodel/activity/run_activity.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/sidebar_view_model.h"
#include "viewmodel/threads/threads.h"

struct ThreadFeatures {
    explicit ThreadFeatures(Services withServices)
        : services(std::move(withServices))
    { }
    ThreadFeatures(const ThreadFeatures &) = delete;
    ThreadFeatures &operator=(const ThreadFeatures &) = delete;

    Services services;
    Session session;
    Settings settings{ session };
    ThreadMetadata metadata{ services };
    Messages messages;
    RunActivity activity{ metadata };
    Conversation conversation{ services, session, settings, metadata, activity, messages };
    Threads threads{ services, session, settings, metadata, activity, messages, conversation };
    SidebarViewModel sidebar{ threads, conversation, activity, metadata, nullptr };
};
