#pragma once

// The features of a window below its composer and runs, built as the window builds them and in the
// same order, over a test's services: the thread-list stack, the window's state, its faces, sign-in,
// source control and usage. `window` stands for the window object: the context of the features'
// timers and background jobs. Nothing above (composer, requests, runs) exists.

#include "thread_features.h"
#include "viewmodel/composer/composer_input_view_model.h"
#include "viewmodel/composer/composer_view_model.h"
#include "viewmodel/conversation/conversation_view_model.h"
#include "viewmodel/git/git_view_model.h"
#include "viewmodel/git/source_control.h"
#include "viewmodel/runs/runs_view_model.h"
#include "viewmodel/session/session_view_model.h"
#include "viewmodel/settings/models_view_model.h"
#include "viewmodel/settings/settings_view_model.h"
#include "viewmodel/signin/auth_controller.h"
#include "viewmodel/sound/sound_requests.h"
#include "viewmodel/usage/usage.h"
#include "viewmodel/usage/usage_view_model.h"
#include "viewmodel/window/window_state.h"

#include <QObject>

struct WindowFeatures : ThreadFeatures {
    explicit WindowFeatures(Services withServices)
        : ThreadFeatures(std::move(withServices))
    {
        usage.readCodexRateLimits
            = [codex = services.codex] { return codex ? codex->fetchRateLimits() : std::nullopt; };
    }

    QObject window;
    SoundRequests sounds;
    WindowState state{ session, settings, metadata, messages, activity, conversation, threads };

    // The faces listen first, as in the window.
    SessionViewModel sessionFace{ session, nullptr };
    ModelsViewModel modelsFace{ settings, nullptr };
    SettingsViewModel settingsFace{ settings, nullptr };
    ConversationViewModel conversationFace{ state, nullptr };
    ComposerViewModel composerFace{ state, nullptr };
    ComposerInputViewModel composerInputFace{ state, nullptr };
    RunsViewModel runsFace{ state, nullptr };
    GitViewModel gitFace{ state, nullptr };
    UsageViewModel usageFace{ state.usage, nullptr };

    AuthController auth{ state, messages, session, services, threads, settings, &window };
    SourceControl sourceControl{ state.git, activity, conversation };
    Usage usage{ state.usage, *services.clock, &window };
};
