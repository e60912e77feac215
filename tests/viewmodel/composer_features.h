#pragma once

// The window's features with the whole composer: above WindowFeatures, the steer queue and the
// provider settings, and the faces the composer's views read (the composer's own attached).

#include "viewmodel/composer/composer_input_view_model.h"
#include "viewmodel/composer/composer_view_model.h"
#include "viewmodel/composer/provider_settings_controller.h"
#include "viewmodel/composer/steer_queue_controller.h"
#include "viewmodel/conversation/conversation_view_model.h"
#include "viewmodel/git/git_view_model.h"
#include "viewmodel/runs/send/runs_view_model.h"
#include "viewmodel/session/session_view_model.h"
#include "viewmodel/settings/models_view_model.h"
#include "viewmodel/settings/settings_view_model.h"
#include "viewmodel/usage/usage_view_model.h"
#include "window_features.h"

struct ComposerFeatures : WindowFeatures {
    explicit ComposerFeatures(Services services)
        : WindowFeatures(std::move(services))
    {
        conversationFace.attach(conversation.contexts());
        composerFace.attach(composer, steerQueue, providerSettings);
    }

    SteerQueueController steerQueue{ conversation, session, settings, conversation.contexts(), composer };
    ProviderSettingsController providerSettings{ session, features.services, usage, settings, auth, &window };

    SessionViewModel sessionFace{ session, nullptr };
    ModelsViewModel modelsFace{ settings, nullptr };
    SettingsViewModel settingsFace{ settings, nullptr };
    ConversationViewModel conversationFace{ conversation, messages, nullptr };
    ComposerViewModel composerFace{ metadata, conversation, threads, settings, activity, messages, session, nullptr };
    ComposerInputViewModel composerInputFace{ composer, nullptr };
    RunsViewModel runsFace{ runs, activity, conversation, messages, session, nullptr };
    GitViewModel gitFace{ sourceControl, nullptr };
    UsageViewModel usageFace{ usage.state(), session.state().isCodexConnected, *features.services.clock, nullptr };
};
