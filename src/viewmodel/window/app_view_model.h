#pragma once

#include "viewmodel/lookups/peer_run_control.h"
#include "viewmodel/lookups/peer_window.h"
#include "viewmodel/services/services.h"
#include "viewmodel/window/accounts_inputs.h"
#include "viewmodel/window/chat_deck_inputs.h"
#include "viewmodel/window/new_chat_stage_inputs.h"
#include "viewmodel/window/registered_windows.h"
#include "viewmodel/window/transcript_view_inputs.h"
#include "viewmodel/window/window_features.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class Clock;

// The view model of one window: it holds the window's features (WindowFeatures: the state, the
// controllers that work on it, and one QML face per group of state, vm.session, vm.sidebar, ...). QML creates one per
// window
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

    SessionViewModel *session() const { return m_features.sessionFace; }
    ModelsViewModel *models() const { return m_features.modelsFace; }
    SettingsViewModel *settings() const { return m_features.settingsFace; }
    SidebarViewModel *sidebar() const { return m_features.sidebarFace; }
    ConversationViewModel *conversation() const { return m_features.conversationFace; }
    ComposerViewModel *composer() const { return m_features.composerFace; }
    ComposerInputViewModel *composerInput() const { return m_features.composerInputFace; }
    RunsViewModel *runs() const { return m_features.runsFace; }
    GitViewModel *git() const { return m_features.gitFace; }
    UsageViewModel *usage() const { return m_features.usageFace; }
    StatusViewModel *status() const { return m_features.statusFace; }
    RequestsViewModel *requests() const { return m_features.requestsFace; }
    SoundViewModel *sound() const { return m_features.soundFace; }
    // The window's clock, for the views' own timelines.
    Clock &clock() const;
    // The window's now, for the ages and reset times the views show.
    Q_INVOKABLE QDateTime now() const;
    // The sound requests the process's sound engine plays (the window's wiring connects them).
    SoundRequests &soundCues() { return m_features.sounds; }

    // What each native helper of the window (src/ui, src/app) reads and starts: one typed bundle
    // per helper, no more than it uses.
    ChatDeckInputs chatDeckInputs();
    TranscriptViewInputs transcriptViewInputs();
    NewChatStageInputs newChatStageInputs();
    AccountsInputs accountsInputs();

    // The window's internals, for the wiring inside src/viewmodel and for the tests only: the
    // helpers in src/ui and src/app use the faces and the bundles above
    // (scripts/check-viewmodel-internals.py, run as SourceChecks.ViewModelInternals, checks it).
    Session &sessionFeature() { return m_features.session; }
    Messages &messagesFeature() { return m_features.messages; }
    const MessageTokenEstimate &messageTokenEstimate() const { return m_features.tokenEstimate; }
    RunActivity &activityFeature() { return m_features.activity; }
    const Services &services() const { return m_features.services; }
    Settings &settingsFeature() { return m_features.settings; }
    ThreadMetadata &metadataFeature() { return m_features.metadata; }
    AuthController &authController() { return m_features.auth; }
    StartupController &startupController() { return m_features.startup; }
    MessageViews &messageViews() { return m_features.views; }
    MessageCacheController &messageCacheController() { return m_features.conversation.messageCache(); }
    ComposingContextController &composingContextController() { return m_features.conversation.contexts(); }
    SelectionController &selectionController() { return m_features.conversation.selection(); }
    Conversation &conversationFeature() { return m_features.conversation; }
    Threads &threadsFeature() { return m_features.threads; }
    Runs &runsFeature() { return m_features.runs; }
    SourceControl &sourceControl() { return m_features.sourceControl; }
    Usage &usageFeature() { return m_features.usage; }
    SidebarController &sidebarController() { return m_features.threads.sidebar(); }
    SessionListLoader &sessionListLoader() { return m_features.threads.loader(); }
    ComposerController &composerController() { return m_features.composer; }
    SteerQueueController &steerQueueController() { return m_features.steerQueue; }
    ProviderSettingsController &providerSettingsController() { return m_features.providerSettings; }
    AccountSwitchController &accountSwitchController() { return m_features.accounts; }
    RunDiffController &runDiffController() { return m_features.diffs; }
    RunChangesController &runChanges() { return m_features.changes; }
    RunCleanupController &runCleanupController() { return m_features.cleanup; }
    RunFinishController &runFinishController() { return m_features.finish; }
    PostRunRefresh &postRunRefresh() { return m_features.postRunRefresh; }
    SendController &sendController() { return m_features.send; }
    RunViewQueries &runViewQueries() { return m_features.runViews; }
    ThreadTitleController &threadTitleController() { return m_features.titles; }
    WindowPeers &windowPeers() { return m_features.peers; }
    SubagentConversations &subagentConversations() { return m_features.subagentConversations; }
    StatusQueries &statusQueries() { return m_features.statusQueries; }
    ConversationContext &conversationContext() { return m_features.context; }
    Requests &requestsFeature() { return m_features.requests; }
    FollowUpController &followUpController() { return m_features.followUps; }
    PermissionRequestController &permissionRequestController() { return m_features.permissions; }
    PlanRequestController &planRequestController() { return m_features.plans; }
    TranscriptSyncController &transcriptSyncController() { return m_features.transcripts; }
    SubagentController &subagentController() { return m_features.subagents; }
    SteerController &steerController() { return m_features.steer; }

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
    void answerPlanQuestion(const QString &requestID, const QString &answer) override;
    void dismissPlanInputRequest(const QString &requestID) override;

    // The other windows as the registry lists them, then this window's features over them.
    RegisteredWindows m_otherWindows{ *this };
    WindowFeatures m_features;
};
