#pragma once

// The features of one window, built in their dependency order over the window's services, with
// the faces the views read, and connected as the window needs them. Built in three layers, each
// over the one below, so that a test can build the part of a window it drives:
//   ThreadFeatures  the session, settings, metadata, the conversation's rows, sounds, run activity,
//                   the conversation and the thread list;
//   StreamFeatures  what a run's streamed events reach and what the window starts with: the runs,
//                   usage, git, the faces, sign-in, the requests, peers, transcript watches, the
//                   composer, the account switch, subagents and the start-up. What the requests
//                   ask of the runs (Requests::sendRequested, runCancelRequested) is said, and
//                   nothing carries it out;
//   WindowFeatures  the whole window: the run diffs and changes, clean-up, completion, the send and
//                   steering, which carry out what the composer and the requests ask of the runs.
// `window` is the object that owns the faces and guards the features' connections and background
// work (the window's view model, or a test's object); it outlives the features. GUI thread only.

#include "viewmodel/accounts/account_switch_controller.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/composer/composer_input_view_model.h"
#include "viewmodel/composer/composer_view_model.h"
#include "viewmodel/composer/provider_settings_controller.h"
#include "viewmodel/composer/steer_queue_controller.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/conversation/conversation_view_model.h"
#include "viewmodel/flows/post_run_refresh.h"
#include "viewmodel/flows/run_cleanup_controller.h"
#include "viewmodel/flows/run_finish_controller.h"
#include "viewmodel/flows/run_view_queries.h"
#include "viewmodel/flows/runs_view_model.h"
#include "viewmodel/flows/send_controller.h"
#include "viewmodel/flows/steer_controller.h"
#include "viewmodel/git/git_view_model.h"
#include "viewmodel/git/run_changes_controller.h"
#include "viewmodel/git/run_diff_controller.h"
#include "viewmodel/git/source_control.h"
#include "viewmodel/lookups/conversation_context.h"
#include "viewmodel/lookups/message_views.h"
#include "viewmodel/lookups/other_windows.h"
#include "viewmodel/messages/message_token_estimate.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/peers/window_peers.h"
#include "viewmodel/requests/follow_up_controller.h"
#include "viewmodel/requests/permission_request_controller.h"
#include "viewmodel/requests/plan_request_controller.h"
#include "viewmodel/requests/requests.h"
#include "viewmodel/requests/requests_view_model.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/session/session_view_model.h"
#include "viewmodel/settings/models_view_model.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/settings/settings_view_model.h"
#include "viewmodel/signin/auth_controller.h"
#include "viewmodel/sound/sound_requests.h"
#include "viewmodel/sound/sound_view_model.h"
#include "viewmodel/startup/startup_controller.h"
#include "viewmodel/status/status_queries.h"
#include "viewmodel/status/status_view_model.h"
#include "viewmodel/subagents/subagent_controller.h"
#include "viewmodel/subagents/subagent_conversations.h"
#include "viewmodel/threads/sidebar_view_model.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/titles/thread_title_controller.h"
#include "viewmodel/transcripts/transcript_sync_controller.h"
#include "viewmodel/usage/usage.h"
#include "viewmodel/usage/usage_view_model.h"
#include "viewmodel/window/chat_deck_inputs.h"

class QObject;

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
    SoundRequests sounds;
    RunActivity activity{ metadata };
    Conversation conversation{ services, session, settings, metadata, activity, messages };
    Threads threads{ services, session, settings, metadata, activity, messages, conversation };
};

struct StreamFeatures : ThreadFeatures {
    StreamFeatures(Services services, OtherWindows &otherWindows, QObject &window);
    // Stops what would outlive the window (a second call does nothing).
    ~StreamFeatures();

    QObject &window;
    OtherWindows &otherWindows;
    Runs runs{ services, conversation, activity, messages, metadata, &window };
    Usage usage{ services, &window };
    SourceControl sourceControl{ services, session, threads, conversation, activity, runs };
    MessageTokenEstimate tokenEstimate{ messages, *services.clock };

    // The faces of the features built so far listen first: the views are told of a change before
    // the features above react to it. The window owns them.
    SessionViewModel *sessionFace = new SessionViewModel(session, &window);
    SoundViewModel *soundFace = new SoundViewModel(sounds, &window);
    ModelsViewModel *modelsFace = new ModelsViewModel(settings, &window);
    SettingsViewModel *settingsFace = new SettingsViewModel(settings, &window);
    SidebarViewModel *sidebarFace = new SidebarViewModel(threads, conversation, activity, metadata, &window);
    ConversationViewModel *conversationFace = new ConversationViewModel(conversation, messages, &window);
    ComposerViewModel *composerFace
        = new ComposerViewModel(metadata, conversation, threads, settings, activity, messages, session, &window);
    RunsViewModel *runsFace = new RunsViewModel(runs, activity, conversation, messages, session, &window);
    GitViewModel *gitFace = new GitViewModel(sourceControl, &window);
    UsageViewModel *usageFace
        = new UsageViewModel(usage.state(), session.state().isCodexConnected, *services.clock, &window);
    StatusViewModel *statusFace = new StatusViewModel(conversation, messages, activity, threads, settings, &window);

    AuthController auth{ usage, conversation, messages, session, services, threads, settings, &window };
    MessageViews views{ conversation, activity, messages, runs, otherWindows };
    ConversationContext context{ conversation, threads, activity, runs, views };
    ThreadTitleController titles{ session, settings, threads, services, metadata, &window };
    // The permission and plan requests with the follow-ups, the window peers and the transcript
    // watches the runs report to.
    Requests requests{ conversation, threads, activity, runs, messages, session, settings, services, context, views,
        otherWindows, &window };
    FollowUpController &followUps = requests.followUps();
    PermissionRequestController &permissions = requests.permissions();
    PlanRequestController &plans = requests.plans();
    RequestsViewModel *requestsFace = new RequestsViewModel(requests, settings, activity, &window);
    WindowPeers peers{ requests, threads, conversation, activity, messages, views, otherWindows };
    TranscriptSyncController transcripts{ threads, conversation, messages, runs, services, permissions, metadata, views,
        &window };

    ComposerController composer{ threads, conversation, messages, activity, sounds, session, metadata,
        conversation.contexts(), context, settings, views, &window };
    SteerQueueController steerQueue{ conversation, session, settings, conversation.contexts(), composer };
    ProviderSettingsController providerSettings{ session, services, usage, settings, auth, &window };
    // A run that stops at a usage limit switches the provider's account through the process's store.
    AccountSwitchController accounts{ session, composer, services.accountStore };
    ComposerInputViewModel *composerInputFace = new ComposerInputViewModel(composer, &window);

    // The status queries and a subagent's conversation for its card.
    SubagentConversations subagentConversations{ threads, services, metadata, &window };
    StatusQueries statusQueries{ conversation, views, peers };
    SubagentController subagents{ conversation, activity, messages, runs, requests, services, metadata, threads, views,
        context };
    StartupController startup{ session, conversation, services, composer, usage, settings, metadata, threads, auth,
        permissions, transcripts, runs, &window };

    // What the window's chats read and start.
    ChatDeckInputs chatDeckInputs();

private:
    void offerInstalledSkills();
    void connectRunsToRequests();
    void connectConversationAndThreadList();
    void refreshUsageSnapshot();
    void showLoadedThreadStatus(const ClaudeThreadSummary &thread);
    void followRunElsewhereOfShownThread();
    // The running status of the shown thread while another window runs it.
    std::optional<QString> runElsewhereStatus() const;

    // The shown thread, while another window's run of it works.
    std::optional<QString> m_shownThreadRunningElsewhere;
};

struct WindowFeatures : StreamFeatures {
    WindowFeatures(Services services, OtherWindows &otherWindows, QObject &window);
    // Runs go on without the window; what they streamed so far is kept.
    ~WindowFeatures();

    RunDiffController diffs{ runs, activity, conversation, messages, services, &window };
    RunChangesController changes{ session, messages, runs, diffs, sourceControl, services, &window };
    // What the run flows below share.
    RunFlow runFlow{ .runs = runs,
        .conversation = conversation,
        .activity = activity,
        .messages = messages,
        .session = session,
        .services = services };
    RunCleanupController cleanup{ runFlow,
        RunCleanupController::Context{ .requests = requests,
            .transcripts = transcripts,
            .threads = threads,
            .git = sourceControl,
            .diffs = diffs,
            .changes = changes,
            .metadata = metadata,
            .titles = titles } };
    PostRunRefresh postRunRefresh{ settings, conversation, activity, sounds, messages, session, services, titles,
        &window, threads, metadata };
    // A run's end and its send.
    RunFinishController finish{ runFlow,
        RunFinishController::Context{ .threads = threads,
            .sounds = sounds,
            .requests = requests,
            .auth = auth,
            .diffs = diffs,
            .cleanup = cleanup,
            .refresh = postRunRefresh,
            .context = context,
            .accounts = accounts } };
    SendController send{ runFlow,
        SendController::Context{ .requests = requests,
            .transcripts = transcripts,
            .threads = threads,
            .settings = settings,
            .metadata = metadata,
            .diffs = diffs,
            .finish = finish,
            .context = context,
            .auth = auth } };
    RunViewQueries runViews{ threads, runs, conversation, changes, context };
    SteerController steer{ runFlow,
        SteerController::Context{ .settings = settings,
            .metadata = metadata,
            .context = context,
            .followUps = followUps,
            .cleanup = cleanup,
            .queries = runViews,
            .peers = peers } };
};
