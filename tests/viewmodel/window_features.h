#pragma once

// The features a window builds above the thread list, built as the window builds them and in the
// same order, over a test's services, without a window: `SignInFeatures` adds the runs, the usage
// and the sign-in to ThreadFeatures; `WindowFeatures` goes on up to the start-up, leaving out the runs' own
// controllers (stream events, diffs, clean-up, finish, send, steering), and connects what the
// conversation and the session tell them as the window does. What the requests ask of the runs (their
// signals) is recorded here by `runCommands`; no other window exists unless a test lists one.

#include "thread_features.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/git/source_control.h"
#include "viewmodel/peers/window_peers.h"
#include "viewmodel/requests/follow_up_controller.h"
#include "viewmodel/requests/permission_request_controller.h"
#include "viewmodel/requests/plan_request_controller.h"
#include "viewmodel/requests/requests.h"
#include "viewmodel/runs/context/conversation_context.h"
#include "viewmodel/runs/context/message_views.h"
#include "viewmodel/runs/context/other_windows.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/signin/auth_controller.h"
#include "viewmodel/sound/sound_requests.h"
#include "viewmodel/startup/startup_controller.h"
#include "viewmodel/status/status_queries.h"
#include "viewmodel/status/view_conveniences.h"
#include "viewmodel/subagents/subagent_controller.h"
#include "viewmodel/transcripts/transcript_sync_controller.h"
#include "viewmodel/usage/usage.h"

#include <QList>
#include <QObject>

#include <functional>

// What the requests asked of the runs through their signals; nothing is carried out unless a test
// names what carries it out (`forwardSend`, `forwardCancel`).
struct RecordedRunCommands {
    QList<SendMessageRequest> sent;
    QList<std::pair<QUuid, bool>> cancelled;
    std::function<void(const SendMessageRequest &)> forwardSend;
    std::function<void(const QUuid &, bool)> forwardCancel;

    void follow(Requests &requests, QObject *window)
    {
        QObject::connect(&requests, &Requests::sendRequested, window, [this](const SendMessageRequest &request) {
            sent.append(request);
            if (forwardSend)
                forwardSend(request);
        });
        QObject::connect(&requests, &Requests::runCancelRequested, window, [this](const QUuid &runID, bool quietly) {
            cancelled.append({ runID, quietly });
            if (forwardCancel)
                forwardCancel(runID, quietly);
        });
    }
};

// The other windows a test lists (none at first).
class ListedWindows final : public OtherWindows
{
public:
    QList<PeerWindow> windows;
    QList<PeerWindow> list() const override { return windows; }
};

struct SignInFeatures {
    explicit SignInFeatures(Services services)
        : features(std::move(services))
    { }
    SignInFeatures(const SignInFeatures &) = delete;
    SignInFeatures &operator=(const SignInFeatures &) = delete;

    const Services &services() const { return features.services; }

    ThreadFeatures features;
    Session &session = features.session;
    Settings &settings = features.settings;
    ThreadMetadata &metadata = features.metadata;
    Messages &messages = features.messages;
    RunActivity &activity = features.activity;
    Conversation &conversation = features.conversation;
    Threads &threads = features.threads;
    // Guards the background work of the features as the window object does.
    QObject window;
    Runs runs{ features.services, features.conversation, features.activity, features.messages, features.metadata,
        &window };
    Usage usage{ features.services, &window };
    AuthController auth{ usage, features.conversation, features.messages, features.session, features.services,
        features.threads, features.settings, &window };
};

struct WindowFeatures : SignInFeatures {
    explicit WindowFeatures(Services services)
        : SignInFeatures(std::move(services))
    {
        runCommands.follow(requests, &window);
        QObject::connect(&conversation, &Conversation::selecting, &window, [this] { peers.syncPeerRunObservations(); });
        QObject::connect(&conversation, &Conversation::threadShown, &window, [this](const QString &threadID) {
            const QList<ChatMessage> overlaid = views.overlayInFlightRunMessages(messages.list(), threadID);
            if (overlaid != messages.list())
                messages.show(overlaid);
        });
        QObject::connect(&conversation, &Conversation::threadLoaded, &window,
            [this](const ClaudeThreadSummary &) { permissions.reconcilePendingPermissionRequests(); });
        QObject::connect(
            &conversation, &Conversation::projectContextChanged, &window, [this] { sourceControl.refreshGitState(); });
        // What the runs' streams ask of the requests and of git.
        QObject::connect(
            &runs, &Runs::approvalRequested, &window, [this](const AgentApprovalRequest &request, const QUuid &runID) {
                permissions.handleApprovalRequest(request, runID);
            });
        QObject::connect(
            &runs, &Runs::planQuestionsAsked, &window, [this](const PlanUserInputRequest &request, const QUuid &runID) {
                plans.handlePlanUserInputRequest(request, runID);
            });
        QObject::connect(&runs, &Runs::planExitRequested, &window,
            [this](const QUuid &runID, const QString &plan) { plans.handlePlanExitModeRequest(runID, plan); });
        QObject::connect(&session, &Session::signedOut, &window, [this] {
            permissions.clearAfterSignOut();
            composer.clearComposerInput();
            subagents.clearCaches();
        });
    }
    // As the window goes away.
    ~WindowFeatures() { startup.tearDown(); }

    RecordedRunCommands runCommands;
    ListedWindows otherWindows;
    SoundRequests sounds;
    MessageViews views{ features.conversation, features.activity, features.messages, runs, otherWindows };
    ConversationContext context{ features.conversation, features.threads, features.activity, runs, views };
    SourceControl sourceControl{ features.services, features.session, features.threads, features.conversation,
        features.activity, runs };
    Requests requests{ features.conversation, features.threads, features.activity, runs, features.messages,
        features.session, features.settings, features.services, context, views, otherWindows, &window };
    FollowUpController &followUps = requests.followUps();
    PermissionRequestController &permissions = requests.permissions();
    PlanRequestController &plans = requests.plans();
    WindowPeers peers{ requests, features.threads, features.conversation, features.activity, features.messages, views,
        otherWindows };
    TranscriptSyncController transcripts{ features.threads, features.conversation, features.messages, runs,
        features.services, permissions, features.metadata, views, &window };
    ComposerController composer{ features.threads, features.conversation, features.messages, features.activity, sounds,
        features.session, features.metadata, features.conversation.contexts(), context, features.settings, views,
        &window };
    ViewConveniences conveniences{ features.threads, features.services, composer, features.metadata, &window };
    StatusQueries statusQueries{ features.conversation, views, peers };
    SubagentController subagents{ features.conversation, features.activity, features.messages, runs, requests,
        features.services, features.metadata, features.threads, views, context };
    StartupController startup{ features.session, features.conversation, features.services, composer, usage,
        features.settings, features.metadata, features.threads, auth, permissions, transcripts, runs, &window };
};
