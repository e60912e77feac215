#include "viewmodel/window/app_view_model.h"

#include "platform/clock.h"
#include "skills/installed_skill_library.h"
#include "storage/agent_run_store.h"
#include "viewmodel/accounts/account_switch_controller.h"
#include "viewmodel/activity/run_activity.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/composer/composer_view_model.h"
#include "viewmodel/composer/provider_settings_controller.h"
#include "viewmodel/composer/steer_queue_controller.h"
#include "viewmodel/conversation/composing_context_controller.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/conversation/conversation_view_model.h"
#include "viewmodel/conversation/message_cache_controller.h"
#include "viewmodel/conversation/selection_controller.h"
#include "viewmodel/git/git_view_model.h"
#include "viewmodel/git/run_changes_controller.h"
#include "viewmodel/git/run_diff_controller.h"
#include "viewmodel/git/source_control.h"
#include "viewmodel/messages/message_token_estimate.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/peers/window_peers.h"
#include "viewmodel/requests/follow_up_controller.h"
#include "viewmodel/requests/permission_request_controller.h"
#include "viewmodel/requests/plan_request_controller.h"
#include "viewmodel/requests/requests.h"
#include "viewmodel/runs/context/conversation_context.h"
#include "viewmodel/runs/context/message_views.h"
#include "viewmodel/runs/finish/post_run_refresh.h"
#include "viewmodel/runs/finish/run_cleanup_controller.h"
#include "viewmodel/runs/finish/run_finish_controller.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/runs/send/run_view_queries.h"
#include "viewmodel/runs/send/runs_view_model.h"
#include "viewmodel/runs/send/send_controller.h"
#include "viewmodel/runs/send/steer_controller.h"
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
#include "viewmodel/status/view_conveniences.h"
#include "viewmodel/subagents/subagent_controller.h"
#include "viewmodel/threads/session_list_loader.h"
#include "viewmodel/threads/sidebar_controller.h"
#include "viewmodel/threads/sidebar_view_model.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/titles/thread_title_controller.h"
#include "viewmodel/transcripts/transcript_sync_controller.h"
#include "viewmodel/usage/usage.h"
#include "viewmodel/usage/usage_view_model.h"
#include "viewmodel/window/app_view_model_peers.h"

#include <QPointer>

AppViewModel::AppViewModel(QObject *parent)
    : AppViewModel(Services::production(), parent)
{ }

AppViewModel::AppViewModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_sessionFeature(std::make_unique<Session>())
    , m_settingsController(std::make_unique<Settings>(*m_sessionFeature))
    , m_threadMetadataController(std::make_unique<ThreadMetadata>(m_services))
    , m_messagesFeature(std::make_unique<Messages>())
    , m_soundRequests(std::make_unique<SoundRequests>())
    , m_activity(std::make_unique<RunActivity>(*m_threadMetadataController))
    , m_conversationFeature(std::make_unique<Conversation>(m_services, *m_sessionFeature, *m_settingsController,
          *m_threadMetadataController, *m_activity, *m_messagesFeature))
    , m_threads(std::make_unique<Threads>(m_services, *m_sessionFeature, *m_settingsController,
          *m_threadMetadataController, *m_activity, *m_messagesFeature, *m_conversationFeature))
    , m_runsFeature(std::make_unique<Runs>(
          m_services, *m_conversationFeature, *m_activity, *m_messagesFeature, *m_threadMetadataController, this))
    , m_usageFeature(std::make_unique<Usage>(m_services, this))
    , m_sourceControl(std::make_unique<SourceControl>(
          m_services, *m_sessionFeature, *m_threads, *m_conversationFeature, *m_activity, *m_runsFeature))
{
    m_usageFeature->readCodexRateLimits
        = [codex = m_services.codex] { return codex ? codex->fetchRateLimits() : std::nullopt; };
    m_messageTokenEstimate = std::make_unique<MessageTokenEstimate>(*m_messagesFeature, *m_services.clock);

    buildFaces();
    buildRequestsAndWatches();
    buildRunEnds();
    buildComposer();
    buildRunControl();
    connectRunsToRequestsAndGit();
    connectConversationAndThreadList();
    connectSignOut();
    m_sessionFeature->reportStoreFileSaves();
    // An approval mode the agent cannot run in is refused where it is chosen, in the status line.
    connect(m_settingsController.get(), &Settings::approvalModeRefused, this,
        [this](const QString &reason) { m_sessionFeature->showStatus(reason); });

    m_startupController = std::make_unique<StartupController>(*m_sessionFeature, *m_conversationFeature, m_services,
        *m_composerController, *m_usageFeature, *m_settingsController, *m_threadMetadataController, *m_threads,
        *m_authController, m_requestsFeature->permissions(), *m_transcriptSyncController, *m_runsFeature, this);

    AppViewModelPeers::shared().registerPeer(this);
}

void AppViewModel::buildFaces()
{
    // The faces of the features built so far listen first: the views are told of a change before
    // the features above react to it.
    m_session = new SessionViewModel(*m_sessionFeature, this);
    m_sound = new SoundViewModel(*m_soundRequests, this);
    m_models = new ModelsViewModel(*m_settingsController, this);
    m_settings = new SettingsViewModel(*m_settingsController, this);
    m_sidebar
        = new SidebarViewModel(*m_threads, *m_conversationFeature, *m_activity, *m_threadMetadataController, this);
    m_conversation = new ConversationViewModel(*m_conversationFeature, *m_messagesFeature, this);
    m_composer = new ComposerViewModel(*m_threadMetadataController, *m_conversationFeature, *m_threads,
        *m_settingsController, *m_activity, *m_messagesFeature, *m_sessionFeature, this);
    m_runs = new RunsViewModel(
        *m_runsFeature, *m_activity, *m_conversationFeature, *m_messagesFeature, *m_sessionFeature, this);
    m_git = new GitViewModel(*m_sourceControl, this);
    m_usage = new UsageViewModel(
        m_usageFeature->state(), m_sessionFeature->state().isCodexConnected, *m_services.clock, this);
    m_status = new StatusViewModel(
        *m_conversationFeature, *m_messagesFeature, *m_activity, *m_threads, *m_settingsController, this);
    m_conversation->attach(m_conversationFeature->contexts());
}

void AppViewModel::buildRequestsAndWatches()
{
    m_authController = std::make_unique<AuthController>(*m_usageFeature, *m_conversationFeature, *m_messagesFeature,
        *m_sessionFeature, m_services, *m_threads, *m_settingsController, this);
    m_messageViews = std::make_unique<MessageViews>(
        *m_conversationFeature, *m_activity, *m_messagesFeature, *m_runsFeature, m_otherWindows);
    m_conversationContext = std::make_unique<ConversationContext>(
        *m_conversationFeature, *m_threads, *m_activity, *m_runsFeature, *m_messageViews);
    m_threadTitleController = std::make_unique<ThreadTitleController>(
        *m_sessionFeature, *m_settingsController, *m_threads, m_services, *m_threadMetadataController, this);
    // The permission and plan requests with the follow-ups, the window peers and the transcript
    // watches the runs report to.
    m_requestsFeature = std::make_unique<Requests>(*m_conversationFeature, *m_threads, *m_activity, *m_runsFeature,
        *m_messagesFeature, *m_sessionFeature, *m_settingsController, m_services, *m_conversationContext,
        *m_messageViews, m_otherWindows, this);
    m_requests = new RequestsViewModel(*m_requestsFeature, *m_settingsController, *m_activity, this);
    m_windowPeers = std::make_unique<WindowPeers>(*m_requestsFeature, *m_threads, *m_conversationFeature, *m_activity,
        *m_messagesFeature, *m_messageViews, m_otherWindows);
    m_windowPeers->announceChange = [this] { m_status->announceChange(); };
    m_transcriptSyncController = std::make_unique<TranscriptSyncController>(*m_threads, *m_conversationFeature,
        *m_messagesFeature, *m_runsFeature, m_services, m_requestsFeature->permissions(), *m_threadMetadataController,
        *m_messageViews, this);
}

void AppViewModel::buildRunEnds()
{
    m_runDiffController = std::make_unique<RunDiffController>(
        *m_runsFeature, *m_activity, *m_conversationFeature, *m_messagesFeature, m_services, this);
    m_runChanges = std::make_unique<RunChangesController>(*m_sessionFeature, *m_messagesFeature, *m_runsFeature,
        *m_runDiffController, *m_sourceControl, m_services, this);
    m_git->attach(*m_runChanges);
    m_runCleanupController
        = std::make_unique<RunCleanupController>(RunCleanupController::Context{ .runs = *m_runsFeature,
            .conversation = *m_conversationFeature,
            .activity = *m_activity,
            .messages = *m_messagesFeature,
            .session = *m_sessionFeature,
            .services = m_services,
            .requests = *m_requestsFeature,
            .transcripts = *m_transcriptSyncController,
            .threads = *m_threads,
            .git = *m_sourceControl,
            .diffs = *m_runDiffController,
            .changes = *m_runChanges,
            .metadata = *m_threadMetadataController,
            .titles = *m_threadTitleController });
    m_postRunRefresh = std::make_unique<PostRunRefresh>(*m_settingsController, *m_conversationFeature, *m_activity,
        *m_soundRequests, *m_messagesFeature, *m_sessionFeature, m_services, *m_threadTitleController, this, *m_threads,
        *m_threadMetadataController);
}

void AppViewModel::buildComposer()
{
    m_composerController = std::make_unique<ComposerController>(*m_threads, *m_conversationFeature, *m_messagesFeature,
        *m_activity, *m_soundRequests, *m_sessionFeature, *m_threadMetadataController,
        m_conversationFeature->contexts(), *m_conversationContext, *m_settingsController, *m_messageViews, this);
    m_steerQueueController = std::make_unique<SteerQueueController>(*m_conversationFeature, *m_sessionFeature,
        *m_settingsController, m_conversationFeature->contexts(), *m_composerController);
    m_providerSettingsController = std::make_unique<ProviderSettingsController>(
        *m_sessionFeature, m_services, *m_usageFeature, *m_settingsController, *m_authController, this);
    // A run that stops at a usage limit switches the provider's account through the process's store.
    m_accountSwitchController
        = std::make_unique<AccountSwitchController>(*m_sessionFeature, *m_composerController, m_services.accountStore);
    m_composerInput = new ComposerInputViewModel(*m_composerController, this);
    m_composer->attach(*m_composerController, *m_steerQueueController, *m_providerSettingsController);
    // The composer offers the skills installed for both agents, as the process's library last found
    // them: an install or removal in any window reaches every composer.
    const auto offerInstalledSkills
        = [this] { m_composerController->offerInstalledSkills(InstalledSkillLibrary::shared().installedSkills()); };
    m_composerController->reloadInstalledSkills = [this, offerInstalledSkills] {
        InstalledSkillLibrary::shared().reload(InstalledSkillLibrary::Refresh::ScanOnly, this, offerInstalledSkills);
    };
    connect(
        &InstalledSkillLibrary::shared(), &InstalledSkillLibrary::installedSkillsChanged, this, offerInstalledSkills);
}

void AppViewModel::buildRunControl()
{
    // The status queries and the views' conveniences.
    m_viewConveniences = std::make_unique<ViewConveniences>(
        *m_threads, m_services, *m_composerController, *m_threadMetadataController, this);
    m_statusQueries = std::make_unique<StatusQueries>(*m_conversationFeature, *m_messageViews, *m_windowPeers);
    m_status->attach(*m_statusQueries, *m_viewConveniences, *m_sourceControl, *m_usageFeature);

    // A run's end and its send.
    m_runFinishController = std::make_unique<RunFinishController>(RunFinishController::Context{ .threads = *m_threads,
        .runs = *m_runsFeature,
        .conversation = *m_conversationFeature,
        .activity = *m_activity,
        .sounds = *m_soundRequests,
        .messages = *m_messagesFeature,
        .session = *m_sessionFeature,
        .services = m_services,
        .requests = *m_requestsFeature,
        .auth = *m_authController,
        .diffs = *m_runDiffController,
        .cleanup = *m_runCleanupController,
        .refresh = *m_postRunRefresh,
        .context = *m_conversationContext,
        .accounts = *m_accountSwitchController });
    m_sendController = std::make_unique<SendController>(SendController::Context{ .runs = *m_runsFeature,
        .conversation = *m_conversationFeature,
        .activity = *m_activity,
        .messages = *m_messagesFeature,
        .session = *m_sessionFeature,
        .services = m_services,
        .requests = *m_requestsFeature,
        .transcripts = *m_transcriptSyncController,
        .threads = *m_threads,
        .settings = *m_settingsController,
        .metadata = *m_threadMetadataController,
        .diffs = *m_runDiffController,
        .finish = *m_runFinishController,
        .context = *m_conversationContext,
        .auth = *m_authController });
    // What becomes of a send that the composer shows: a refusal, and the content the send took.
    connect(m_sendController.get(), &SendController::refused, this,
        [this](const QString &reason) { m_composerController->refuse(reason); });
    connect(m_sendController.get(), &SendController::composerInputTaken, this,
        [this](const std::optional<QString> &text, const QSet<QUuid> &attachmentIDs, const QSet<QString> &skillIDs) {
            m_composerController->clearSentComposerInput(text, attachmentIDs, skillIDs);
        });
    m_runViewQueries = std::make_unique<RunViewQueries>(
        *m_threads, *m_runsFeature, *m_conversationFeature, *m_runChanges, *m_conversationContext);

    // Subagents.
    m_subagentController = std::make_unique<SubagentController>(*m_conversationFeature, *m_activity, *m_messagesFeature,
        *m_runsFeature, *m_requestsFeature, m_services, *m_threadMetadataController, *m_threads, *m_messageViews,
        *m_conversationContext);
    m_runs->setSubagentCardSource([this] { return m_subagentController->activeSubagentCards(); },
        SubagentController::cardCachePeriod, *m_services.clock);

    // Steering.
    m_steerController = std::make_unique<SteerController>(SteerController::Context{ .runs = *m_runsFeature,
        .conversation = *m_conversationFeature,
        .activity = *m_activity,
        .messages = *m_messagesFeature,
        .session = *m_sessionFeature,
        .services = m_services,
        .settings = *m_settingsController,
        .metadata = *m_threadMetadataController,
        .context = *m_conversationContext,
        .followUps = m_requestsFeature->followUps(),
        .cleanup = *m_runCleanupController,
        .queries = *m_runViewQueries,
        .peers = *m_windowPeers });
    // The follow-ups and plan answers reach the runs from here on.
    connect(m_requestsFeature.get(), &Requests::sendRequested, this,
        [this](const SendMessageRequest &request) { m_sendController->sendMessage(request); });
    connect(m_requestsFeature.get(), &Requests::runCancelRequested, this,
        [this](const QUuid &runID, bool quietly) { m_runCleanupController->cancelRun(runID, quietly); });
    // The composer's send, steer and stop enter at the runs' face, which reads what the composer
    // holds and hands it to the send, the steer or the clean-up.
    m_runs->setOperations({ .composer = m_composerController.get(),
        .steerQueue = m_steerQueueController.get(),
        .send = m_sendController.get(),
        .steer = m_steerController.get(),
        .cleanup = m_runCleanupController.get(),
        .queries = m_runViewQueries.get() });
}

void AppViewModel::connectRunsToRequestsAndGit()
{
    // What the runs' streams ask of the requests, and the created files' rows the run changes keep
    // (the window's git follows the runs' edits itself).
    Runs &runs = *m_runsFeature;
    connect(&runs, &Runs::approvalRequested, this, [this](const AgentApprovalRequest &request, const QUuid &runID) {
        m_requestsFeature->permissions().handleApprovalRequest(request, runID);
    });
    connect(&runs, &Runs::planQuestionsAsked, this, [this](const PlanUserInputRequest &request, const QUuid &runID) {
        m_requestsFeature->plans().handlePlanUserInputRequest(request, runID);
    });
    connect(&runs, &Runs::planExitRequested, this, [this](const QUuid &runID, const QString &plan) {
        m_requestsFeature->plans().handlePlanExitModeRequest(runID, plan);
    });
    connect(&runs, &Runs::createdFileDiffRecorded, this,
        [this](const QString &runID, const QString &path, const QList<GitDiffLine> &rows) {
            m_runChanges->adoptCreatedFileDiff(runID, path, rows);
        });
}

void AppViewModel::connectConversationAndThreadList()
{
    m_threads->state().folders.addObserver([this](const QList<ClaudeThreadFolder> &) { refreshUsageSnapshot(); });
    // A run another window finished: unseen here unless this window shows the thread.
    connect(m_activity.get(), &RunActivity::completedElsewhere, this,
        [this](const QString &threadID, const QDateTime &date) {
            const bool shown = m_conversationFeature->state().selectedThreadID.get() == threadID;
            m_activity->markCompleted(threadID, date, !shown);
        });

    // What the features above the conversation and the thread list add when these tell them.
    Conversation &conversation = *m_conversationFeature;
    connect(&conversation, &Conversation::selecting, this, [this] { m_windowPeers->syncPeerRunObservations(); });
    connect(&conversation, &Conversation::conversationLeft, this,
        [this](const QUuid &runID) { m_runsFeature->saveRecordNow(runID); });
    connect(&conversation, &Conversation::shownConversationChanged, this, [this] {
        m_sendController->dropDeferredSendOfOtherThread();
        m_runDiffController->resetRunDiffRefsIfIdle();
    });
    connect(&conversation, &Conversation::threadShown, this, [this](const QString &threadID) {
        // What a run of the thread (this window's or another's) shows that the transcript lacks.
        const QList<ChatMessage> &shown = m_messagesFeature->list();
        const QList<ChatMessage> overlaid = m_messageViews->overlayInFlightRunMessages(shown, threadID);
        if (overlaid != shown)
            m_messagesFeature->show(overlaid);
    });
    connect(&conversation, &Conversation::threadLoaded, this, [this](const ClaudeThreadSummary &thread) {
        m_requestsFeature->permissions().reconcilePendingPermissionRequests();
        m_sendController->performDeferredThreadSend(thread.id);
    });
    connect(&conversation, &Conversation::runRecordsLoaded, this,
        [this](const QList<AgentRunRecord> &records, const QString &projectPath) {
            m_runDiffController->hydrateSnapshotDiffs(records, projectPath);
        });
    connect(&conversation, &Conversation::projectContextChanged, this, [this] { m_sourceControl->refreshGitState(); });
    connect(m_threads.get(), &Threads::threadListLoaded, this,
        [this](const QList<ClaudeThreadFolder> &folders) { m_threadTitleController->generateThreadTitles(folders); });
    connect(m_threads.get(), &Threads::threadListShownAgain, this, [this] { refreshUsageSnapshot(); });
}

void AppViewModel::connectSignOut()
{
    // The runs stop first, then what the features above the thread list hold goes.
    connect(m_sessionFeature.get(), &Session::signingOut, this, [this] { m_runCleanupController->tearDownRunState(); });
    connect(m_sessionFeature.get(), &Session::signedOut, this, [this] {
        m_requestsFeature->permissions().clearAfterSignOut();
        m_composerController->clearComposerInput();
        m_subagentController->clearCaches();
        m_runChanges->resetAfterSignOut();
        m_runDiffController->resetRunDiffRefsIfIdle();
    });
}

void AppViewModel::refreshUsageSnapshot()
{
    m_usageFeature->setListedThreads(m_threads->state().folders.get());
}

AppViewModel::~AppViewModel()
{
    m_startupController->tearDown();
    // Runs go on without the window; what they streamed so far is kept.
    for (const Run &run : m_runsFeature->state().runs) {
        if (run.activeAgentRun)
            m_runDiffController->saveRecord(*run.activeAgentRun);
    }
}

PeerWindow AppViewModel::peerWindow()
{
    return PeerWindow{ .window = this,
        .object = this,
        .conversation = m_conversationFeature.get(),
        .messages = m_messagesFeature.get(),
        .activity = m_activity.get(),
        .runs = m_runsFeature.get(),
        .requests = m_requestsFeature.get(),
        .views = m_messageViews.get(),
        .threads = m_threads.get() };
}

std::optional<QUuid> AppViewModel::runIDForThread(const QString &threadID) const
{
    return m_conversationContext->runIDForThread(threadID);
}

const RunTableState &AppViewModel::runTable() const
{
    return m_runsFeature->state();
}

void AppViewModel::cancelRun(const QUuid &runID, bool quietly)
{
    m_runCleanupController->cancelRun(runID, quietly);
}

void AppViewModel::interruptRunForNextMessage(const QUuid &runID)
{
    m_runCleanupController->cancelRun(runID, true, RunCleanupController::CancelNote::NextMessage);
}

void AppViewModel::answerPermissionRequest(const QString &requestID, AgentApprovalChoice choice)
{
    m_requestsFeature->permissions().answerPermissionRequest(requestID, choice);
}

FollowUpController &AppViewModel::followUpController()
{
    return m_requestsFeature->followUps();
}

PermissionRequestController &AppViewModel::permissionRequestController()
{
    return m_requestsFeature->permissions();
}

PlanRequestController &AppViewModel::planRequestController()
{
    return m_requestsFeature->plans();
}

MessageCacheController &AppViewModel::messageCacheController()
{
    return m_conversationFeature->messageCache();
}

ComposingContextController &AppViewModel::composingContextController()
{
    return m_conversationFeature->contexts();
}

SidebarController &AppViewModel::sidebarController()
{
    return m_threads->sidebar();
}

SessionListLoader &AppViewModel::sessionListLoader()
{
    return m_threads->loader();
}

SelectionController &AppViewModel::selectionController()
{
    return m_conversationFeature->selection();
}

Clock &AppViewModel::clock() const
{
    return m_services.clock ? *m_services.clock : Clock::system();
}

QDateTime AppViewModel::now() const
{
    return clock().now();
}

ChatDeckInputs AppViewModel::chatDeckInputs()
{
    return { *this, m_services, *m_sessionFeature, *m_settingsController, *m_messagesFeature, *m_runsFeature,
        *m_requestsFeature, *m_windowPeers, *m_statusQueries, *m_messageViews, composingContextController(),
        *m_conversationFeature, *m_threads, *m_activity };
}

TranscriptViewInputs AppViewModel::transcriptViewInputs()
{
    return { *m_messagesFeature, *m_conversationFeature, *m_threads, *m_runsFeature, *m_subagentController,
        *m_runViewQueries, *m_viewConveniences, *m_sessionFeature, *m_services.clipboard };
}

NewChatStageInputs AppViewModel::newChatStageInputs()
{
    return { *m_settingsController, *m_composerController, *m_conversationFeature, *m_threads };
}

AccountsInputs AppViewModel::accountsInputs()
{
    return { *m_sessionFeature, *m_authController, *m_startupController, *m_providerSettingsController,
        *m_settingsController, *m_composerController, *m_usageFeature };
}

void AppViewModel::startUp()
{
    m_startupController->startUp();
}

void AppViewModel::openClaudeLogin()
{
    m_authController->openClaudeLogin();
}

void AppViewModel::checkClaudeAuthentication()
{
    m_authController->checkClaudeAuthentication();
}

void AppViewModel::logoutClaude()
{
    m_authController->logoutClaude([self = QPointer(this)] {
        if (self)
            Q_EMIT self->claudeLogoutFinished();
    });
}

void AppViewModel::startCodexTerminalLogin()
{
    m_authController->startCodexTerminalLogin();
}

void AppViewModel::holdOneShotsUntilShellDrawn()
{
    m_sessionFeature->holdOneShots();
}

void AppViewModel::markShellDrawn()
{
    m_sessionFeature->releaseOneShots();
}

void AppViewModel::beginCodexConnectionCheck()
{
    m_authController->beginCodexConnectionCheck();
}

void AppViewModel::recheckSignInsOnActivation()
{
    m_authController->recheckSignInsOnActivation();
}

void AppViewModel::openNewWindow()
{
    AppViewModelPeers::shared().requestNewWindow();
}
