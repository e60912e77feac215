#pragma once

#include "viewmodel/composer/composer_input_view_model.h"
#include "viewmodel/composer/composer_view_model.h"
#include "viewmodel/conversation/conversation_view_model.h"
#include "viewmodel/git/git_view_model.h"
#include "viewmodel/requests/requests_view_model.h"
#include "viewmodel/runs/context/peer_run_control.h"
#include "viewmodel/runs/context/peer_window.h"
#include "viewmodel/runs/send/runs_view_model.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session_view_model.h"
#include "viewmodel/settings/models_view_model.h"
#include "viewmodel/settings/settings_view_model.h"
#include "viewmodel/sound/sound_view_model.h"
#include "viewmodel/status/status_view_model.h"
#include "viewmodel/threads/sidebar_view_model.h"
#include "viewmodel/usage/usage_view_model.h"
#include "viewmodel/window/accounts_inputs.h"
#include "viewmodel/window/chat_deck_inputs.h"
#include "viewmodel/window/new_chat_stage_inputs.h"
#include "viewmodel/window/registered_windows.h"
#include "viewmodel/window/transcript_view_inputs.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AuthController;
class Clock;
class SoundRequests;
class ComposerController;
class Conversation;
class ComposingContextController;
class PostRunRefresh;
class RunCleanupController;
class RunChangesController;
class RunDiffController;
class ConversationContext;
class FollowUpController;
class MessageCacheController;
class MessageTokenEstimate;
class MessageViews;
class PermissionRequestController;
class PlanRequestController;
class Requests;
class ProviderSettingsController;
class AccountSwitchController;
class RunFinishController;
class RunViewQueries;
class Runs;
class SendController;
class SourceControl;
class SelectionController;
class SessionListLoader;
class Settings;
class SidebarController;
class StartupController;
class SteerQueueController;
class ThreadMetadata;
class Threads;
class SteerController;
class SubagentController;
class TranscriptSyncController;
class StatusQueries;
class ThreadTitleController;
class Usage;
class ViewConveniences;
class WindowPeers;

// The view model of one window: it owns the window's state, the controllers that work on it, and
// one QML face per group of state (vm.session, vm.sidebar, ...). QML creates one per window
// (`AppViewModel {}`, with the application's services), or C++ hands one in with its own services.
// GUI thread only. Destroying it tears down what would outlive the window and saves the records of
// its runs as they are; the runs it started finish on their own.
class AppViewModel : public QObject, public PeerRunControl
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SessionViewModel *session READ session CONSTANT)
    Q_PROPERTY(ModelsViewModel *models READ models CONSTANT)
    Q_PROPERTY(SettingsViewModel *settings READ settings CONSTANT)
    Q_PROPERTY(SidebarViewModel *sidebar READ sidebar CONSTANT)
    Q_PROPERTY(ConversationViewModel *conversation READ conversation CONSTANT)
    Q_PROPERTY(ComposerViewModel *composer READ composer CONSTANT)
    Q_PROPERTY(ComposerInputViewModel *composerInput READ composerInput CONSTANT)
    Q_PROPERTY(RunsViewModel *runs READ runs CONSTANT)
    Q_PROPERTY(GitViewModel *git READ git CONSTANT)
    Q_PROPERTY(UsageViewModel *usage READ usage CONSTANT)
    Q_PROPERTY(StatusViewModel *status READ status CONSTANT)
    Q_PROPERTY(RequestsViewModel *requests READ requests CONSTANT)
    Q_PROPERTY(SoundViewModel *sound READ sound CONSTANT)

public:
    explicit AppViewModel(QObject *parent = nullptr);
    explicit AppViewModel(Services services, QObject *parent = nullptr);
    ~AppViewModel() override;

    // Starts the window once: settings, thread metadata, then the sign-in checks and the first
    // session list. Later calls do nothing.
    Q_INVOKABLE void startUp();
    // "New Window": asks whoever opens windows for another one (AppViewModelPeers::newWindowRequested).
    Q_INVOKABLE void openNewWindow();

    // Sign-in, for the sign-in gate: opens the Claude CLI's login in a terminal and waits for it;
    // checks the Claude sign-in again.
    Q_INVOKABLE void openClaudeLogin();
    Q_INVOKABLE void checkClaudeAuthentication();
    // The settings' account rows: signs the Claude CLI out (claudeLogoutFinished follows, whatever
    // the outcome); opens the Codex login in a terminal; checks the Codex CLI again.
    Q_INVOKABLE void logoutClaude();
    Q_INVOKABLE void startCodexTerminalLogin();
    Q_INVOKABLE void beginCodexConnectionCheck();
    // The window became active: sign-ins made meanwhile outside the application are read again.
    Q_INVOKABLE void recheckSignInsOnActivation();

    // The window's background one-shots (CLI runs its first screen does not show: the model list's
    // probes, thread titles) wait until the window says its shell's first frame is drawn, once it
    // has said it holds them.
    void holdOneShotsUntilShellDrawn();
    void markShellDrawn();

    SessionViewModel *session() const { return m_session; }
    ModelsViewModel *models() const { return m_models; }
    SettingsViewModel *settings() const { return m_settings; }
    SidebarViewModel *sidebar() const { return m_sidebar; }
    ConversationViewModel *conversation() const { return m_conversation; }
    ComposerViewModel *composer() const { return m_composer; }
    ComposerInputViewModel *composerInput() const { return m_composerInput; }
    RunsViewModel *runs() const { return m_runs; }
    GitViewModel *git() const { return m_git; }
    UsageViewModel *usage() const { return m_usage; }
    StatusViewModel *status() const { return m_status; }
    RequestsViewModel *requests() const { return m_requests; }
    SoundViewModel *sound() const { return m_sound; }
    // The window's clock, for the views' own timelines.
    Clock &clock() const;
    // The window's now, for the ages and reset times the views show.
    Q_INVOKABLE QDateTime now() const;
    // The sound requests the process's sound engine plays (the window's wiring connects them).
    SoundRequests &soundCues() { return *m_soundRequests; }

    // What each native helper of the window (src/ui, src/app) reads and starts: one typed bundle
    // per helper, no more than it uses.
    ChatDeckInputs chatDeckInputs();
    TranscriptViewInputs transcriptViewInputs();
    NewChatStageInputs newChatStageInputs();
    AccountsInputs accountsInputs();

    // The window's internals, for the wiring inside src/viewmodel and for the tests only: the
    // helpers in src/ui and src/app use the faces and the bundles above
    // (scripts/check-viewmodel-internals.py, run as SourceChecks.ViewModelInternals, checks it).
    Session &sessionFeature() { return *m_sessionFeature; }
    Messages &messagesFeature() { return *m_messagesFeature; }
    const MessageTokenEstimate &messageTokenEstimate() const { return *m_messageTokenEstimate; }
    RunActivity &activityFeature() { return *m_activity; }
    const Services &services() const { return m_services; }
    Settings &settingsFeature() { return *m_settingsController; }
    ThreadMetadata &metadataFeature() { return *m_threadMetadataController; }
    AuthController &authController() { return *m_authController; }
    StartupController &startupController() { return *m_startupController; }
    MessageViews &messageViews() { return *m_messageViews; }
    MessageCacheController &messageCacheController();
    ComposingContextController &composingContextController();
    SelectionController &selectionController();
    Conversation &conversationFeature() { return *m_conversationFeature; }
    Threads &threadsFeature() { return *m_threads; }
    Runs &runsFeature() { return *m_runsFeature; }
    SourceControl &sourceControl() { return *m_sourceControl; }
    Usage &usageFeature() { return *m_usageFeature; }
    SidebarController &sidebarController();
    SessionListLoader &sessionListLoader();
    ComposerController &composerController() { return *m_composerController; }
    SteerQueueController &steerQueueController() { return *m_steerQueueController; }
    ProviderSettingsController &providerSettingsController() { return *m_providerSettingsController; }
    AccountSwitchController &accountSwitchController() { return *m_accountSwitchController; }
    RunDiffController &runDiffController() { return *m_runDiffController; }
    RunChangesController &runChanges() { return *m_runChanges; }
    RunCleanupController &runCleanupController() { return *m_runCleanupController; }
    RunFinishController &runFinishController() { return *m_runFinishController; }
    PostRunRefresh &postRunRefresh() { return *m_postRunRefresh; }
    SendController &sendController() { return *m_sendController; }
    RunViewQueries &runViewQueries() { return *m_runViewQueries; }
    ThreadTitleController &threadTitleController() { return *m_threadTitleController; }
    WindowPeers &windowPeers() { return *m_windowPeers; }
    ViewConveniences &viewConveniences() { return *m_viewConveniences; }
    StatusQueries &statusQueries() { return *m_statusQueries; }
    ConversationContext &conversationContext() { return *m_conversationContext; }
    Requests &requestsFeature() { return *m_requestsFeature; }
    FollowUpController &followUpController();
    PermissionRequestController &permissionRequestController();
    PlanRequestController &planRequestController();
    TranscriptSyncController &transcriptSyncController() { return *m_transcriptSyncController; }
    SubagentController &subagentController() { return *m_subagentController; }
    SteerController &steerController() { return *m_steerController; }

    // This window as the features of the other windows see it.
    PeerWindow peerWindow();

Q_SIGNALS:
    // A log-out asked for with logoutClaude() has ended, signed out or not.
    void claudeLogoutFinished();

private:
    // What other windows ask of this window's runs.
    std::optional<QUuid> runIDForThread(const QString &threadID) const override;
    const RunTableState &runTable() const override;
    void cancelRun(const QUuid &runID, bool quietly) override;
    void interruptRunForNextMessage(const QUuid &runID) override;
    void answerPermissionRequest(const QString &requestID, AgentApprovalChoice choice) override;

    // The constructor's steps, in their order: each builds what the next ones call.
    void buildFaces();
    void buildRequestsAndWatches();
    void buildRunEnds();
    void buildComposer();
    void buildRunControl();
    void connectRunsToRequestsAndGit();
    void connectConversationAndThreadList();
    void connectSignOut();

    // Counts the listed threads again at the current time.
    void refreshUsageSnapshot();

    Services m_services;
    std::unique_ptr<Session> m_sessionFeature;
    std::unique_ptr<Settings> m_settingsController;
    std::unique_ptr<ThreadMetadata> m_threadMetadataController;
    std::unique_ptr<Messages> m_messagesFeature;
    std::unique_ptr<SoundRequests> m_soundRequests;
    std::unique_ptr<RunActivity> m_activity;
    std::unique_ptr<Conversation> m_conversationFeature;
    std::unique_ptr<Threads> m_threads;
    std::unique_ptr<Runs> m_runsFeature;
    std::unique_ptr<Usage> m_usageFeature;
    std::unique_ptr<SourceControl> m_sourceControl;
    RegisteredWindows m_otherWindows{ *this };

    std::unique_ptr<AuthController> m_authController;
    std::unique_ptr<StartupController> m_startupController;
    std::unique_ptr<MessageViews> m_messageViews;
    std::unique_ptr<ComposerController> m_composerController;
    std::unique_ptr<SteerQueueController> m_steerQueueController;
    std::unique_ptr<ProviderSettingsController> m_providerSettingsController;
    std::unique_ptr<AccountSwitchController> m_accountSwitchController;
    std::unique_ptr<RunDiffController> m_runDiffController;
    std::unique_ptr<RunChangesController> m_runChanges;
    std::unique_ptr<RunCleanupController> m_runCleanupController;
    std::unique_ptr<PostRunRefresh> m_postRunRefresh;
    std::unique_ptr<RunFinishController> m_runFinishController;
    std::unique_ptr<SendController> m_sendController;
    std::unique_ptr<RunViewQueries> m_runViewQueries;
    std::unique_ptr<ThreadTitleController> m_threadTitleController;
    std::unique_ptr<WindowPeers> m_windowPeers;
    std::unique_ptr<ViewConveniences> m_viewConveniences;
    std::unique_ptr<StatusQueries> m_statusQueries;
    std::unique_ptr<ConversationContext> m_conversationContext;
    std::unique_ptr<Requests> m_requestsFeature;
    std::unique_ptr<TranscriptSyncController> m_transcriptSyncController;
    std::unique_ptr<SubagentController> m_subagentController;
    std::unique_ptr<SteerController> m_steerController;
    std::unique_ptr<MessageTokenEstimate> m_messageTokenEstimate;

    SessionViewModel *m_session = nullptr;
    ModelsViewModel *m_models = nullptr;
    SettingsViewModel *m_settings = nullptr;
    SidebarViewModel *m_sidebar = nullptr;
    ConversationViewModel *m_conversation = nullptr;
    ComposerViewModel *m_composer = nullptr;
    ComposerInputViewModel *m_composerInput = nullptr;
    RunsViewModel *m_runs = nullptr;
    GitViewModel *m_git = nullptr;
    UsageViewModel *m_usage = nullptr;
    StatusViewModel *m_status = nullptr;
    RequestsViewModel *m_requests = nullptr;
    SoundViewModel *m_sound = nullptr;
};
