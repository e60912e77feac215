#include "viewmodel/app_view_model.h"

#include "platform/clock.h"
#include "storage/agent_run_store.h"
#include "usage/usage_statistics.h"
#include "viewmodel/auth_controller.h"
#include "viewmodel/composer_view_model.h"
#include "viewmodel/composing_context_controller.h"
#include "viewmodel/conversation_view_model.h"
#include "viewmodel/git_view_model.h"
#include "viewmodel/message_cache_controller.h"
#include "viewmodel/message_views.h"
#include "viewmodel/models_view_model.h"
#include "viewmodel/post_run_refresh.h"
#include "viewmodel/run_cleanup_controller.h"
#include "viewmodel/run_diff_controller.h"
#include "viewmodel/run_edit_tracker.h"
#include "viewmodel/run_finish_controller.h"
#include "viewmodel/run_persistence_controller.h"
#include "viewmodel/run_render_controller.h"
#include "viewmodel/run_view_queries.h"
#include "viewmodel/runs_view_model.h"
#include "viewmodel/selection_controller.h"
#include "viewmodel/send_controller.h"
#include "viewmodel/session_list_loader.h"
#include "viewmodel/session_view_model.h"
#include "viewmodel/settings_controller.h"
#include "viewmodel/settings_view_model.h"
#include "viewmodel/sidebar_controller.h"
#include "viewmodel/sidebar_view_model.h"
#include "viewmodel/startup_controller.h"
#include "viewmodel/steer_controller.h"
#include "viewmodel/stream_event_buffer.h"
#include "viewmodel/stream_event_handler.h"
#include "viewmodel/subagent_controller.h"
#include "viewmodel/thread_metadata_controller.h"
#include "viewmodel/transcript_sync_controller.h"
#include "viewmodel/usage_view_model.h"

AppViewModel::AppViewModel(QObject *parent)
    : AppViewModel(Services::production(), parent)
{ }

AppViewModel::AppViewModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Initial values that depend on the clock.
    m_state.usage.usageSnapshot.set(makeUsageSnapshot({}, m_services.clock->now(), 0));

    // The faces listen first, so every observer below runs after the views were told.
    m_session = new SessionViewModel(m_state, this);
    m_models = new ModelsViewModel(m_state, this);
    m_settings = new SettingsViewModel(m_state, this);
    m_sidebar = new SidebarViewModel(m_state, this);
    m_conversation = new ConversationViewModel(m_state, this);
    m_composer = new ComposerViewModel(m_state, this);
    m_runs = new RunsViewModel(m_state, this);
    m_git = new GitViewModel(m_state, this);
    m_usage = new UsageViewModel(m_state, this);

    m_settingsController = std::make_unique<SettingsController>(m_state, m_operations);
    m_threadMetadataController = std::make_unique<ThreadMetadataController>(m_state, m_services);
    m_authController = std::make_unique<AuthController>(m_state, m_services, m_operations, *m_settingsController, this);
    m_startupController = std::make_unique<StartupController>(
        m_state, m_services, m_operations, *m_settingsController, *m_threadMetadataController, *m_authController, this);

    // The thread list, selection and message cache.
    m_messageViews = std::make_unique<MessageViews>(m_state, m_operations);
    m_messageCacheController = std::make_unique<MessageCacheController>(
        m_state, m_services, *m_threadMetadataController, *m_messageViews, this);
    m_composingContextController = std::make_unique<ComposingContextController>(
        m_state, m_operations, *m_threadMetadataController, *m_messageCacheController, *m_messageViews);
    m_selectionController = std::make_unique<SelectionController>(m_state, m_services, m_operations,
        *m_settingsController, *m_threadMetadataController, *m_messageCacheController, *m_messageViews,
        *m_composingContextController, this);
    m_sidebarController = std::make_unique<SidebarController>(
        m_state, m_services, m_operations, *m_threadMetadataController, *m_messageViews, *m_selectionController);
    m_sessionListLoader = std::make_unique<SessionListLoader>(m_state, m_services, m_operations, *m_sidebarController,
        *m_selectionController, *m_messageCacheController, *m_composingContextController, this);
    m_sidebar->attach(*m_sidebarController, *m_selectionController, *m_composingContextController);
    m_operations.reloadSessions = [this] { m_sessionListLoader->reloadSessions(); };
    m_operations.selectThread
        = [this](const std::optional<QString> &threadID) { m_selectionController->selectThread(threadID); };
    m_operations.startNewThread
        = [this](const QString &projectPath) { m_composingContextController->startNewThread(projectPath); };
    m_runEditTracker = std::make_unique<RunEditTracker>(m_state);
    m_runPersistenceController = std::make_unique<RunPersistenceController>(m_state, m_services, this);
    m_runRenderController = std::make_unique<RunRenderController>(m_state, m_services, m_operations, this);
    m_streamEventHandler = std::make_unique<StreamEventHandler>(m_state, m_services, m_operations, *m_runEditTracker,
        *m_runPersistenceController, *m_runRenderController, *m_threadMetadataController);
    m_runDiffController
        = std::make_unique<RunDiffController>(m_state, m_services, *m_runEditTracker, *m_runRenderController, this);
    m_runCleanupController = std::make_unique<RunCleanupController>(
        m_state, m_services, m_operations, *m_runRenderController, *m_runDiffController, *m_threadMetadataController);
    m_postRunRefresh = std::make_unique<PostRunRefresh>(m_state, m_services, m_operations, this,
        PostRunRefresh::ThreadListControllers{ .sidebar = m_sidebarController.get(),
            .selection = m_selectionController.get(),
            .contexts = m_composingContextController.get(),
            .cache = m_messageCacheController.get(),
            .loader = m_sessionListLoader.get(),
            .metadata = m_threadMetadataController.get() },
        [this](const QString &threadID) { m_runFinishController->markThreadCompleted(threadID); });
    m_runFinishController = std::make_unique<RunFinishController>(m_state, m_services, m_operations, *m_authController,
        *m_runDiffController, *m_runCleanupController, *m_postRunRefresh);
    m_sendController = std::make_unique<SendController>(m_state, m_services, m_operations, *m_settingsController,
        *m_threadMetadataController, *m_runPersistenceController, *m_runRenderController, *m_runDiffController,
        *m_runFinishController, *m_runCleanupController, *m_messageViews, *m_composingContextController,
        [this](const QUuid &runID) { return makeStreamEventBuffer(runID); });

    m_runViewQueries = std::make_unique<RunViewQueries>(m_state, m_operations, *m_sendController);
    m_runs->setControllers(m_sendController.get(), m_runCleanupController.get(), m_runViewQueries.get());

    m_operations.closeStreamingEventBuffers = [this] { m_runRenderController->closeStreamingEventBuffers(); };
    m_operations.tearDownRunState = [this] { m_runCleanupController->tearDownRunState(); };
    m_operations.linkProviderHandoffSuccessor = [this](const QUuid &runID, const QString &sessionID) {
        m_sendController->linkProviderHandoffSuccessor(runID, sessionID);
    };
    m_operations.handlePlanExitModeRequest
        = [this](const QUuid &runID) { m_runFinishController->finalizePlanAfterExitRequest(runID); };
    m_operations.presentProviderAuthChallenge = [this](AIProvider provider, ProviderAuthChallenge::Origin origin,
                                                    const QString &detail, const QString &pendingPrompt) {
        m_authController->presentProviderAuthChallenge(provider, origin, detail, pendingPrompt);
    };
    m_operations.resetRunDiffRefsIfIdle = [this] { m_runDiffController->resetRunDiffRefsIfIdle(); };
    m_operations.performDeferredThreadSend
        = [this](const QString &threadID) { m_sendController->performDeferredThreadSend(threadID); };
    m_operations.scheduleAgentRunPersistence = [this](const QUuid &runID, bool immediate) {
        m_runPersistenceController->scheduleAgentRunPersistence(runID, immediate);
    };
    m_operations.hydrateSnapshotDiffs = [this](const QList<AgentRunRecord> &records, const QString &projectPath) {
        m_runDiffController->hydrateSnapshotDiffs(records, projectPath);
    };
    // What run orchestration asks of the thread list.
    m_operations.upsertThreadInFolders
        = [this](const QString &threadID) { m_sidebarController->touchThreadInFolders(threadID); };
    m_operations.unhideFolder = [this](const QString &projectPath) { m_sidebarController->unhideFolder(projectPath); };
    m_operations.folderTitleForProjectPath
        = [this](const QString &projectPath) { return m_sidebarController->folderTitleForProjectPath(projectPath); };
    m_operations.rebuildPendingSidebarThreads
        = [this] { m_composingContextController->rebuildPendingSidebarThreads(); };
    m_operations.currentComposerContextKey
        = [this] { return m_composingContextController->currentComposerContextKey(); };
    m_operations.currentConversationRenderID
        = [this] { return m_composingContextController->currentConversationRenderID(); };
    m_operations.updateCachedThreadMessages
        = [this](const QString &threadID, const QList<ChatMessage> &messages, bool full) {
              m_messageCacheController->updateCachedThreadMessages(threadID, messages, full);
          };

    // Transcript sync.
    m_transcriptSyncController = std::make_unique<TranscriptSyncController>(m_state, m_services, m_operations,
        *m_threadMetadataController, *m_messageCacheController, *m_messageViews, *m_selectionController, this);
    m_operations.stopTranscriptWatchers = [this] { m_transcriptSyncController->stopTranscriptWatchers(); };
    m_operations.startLiveTranscriptWatch = [this](const ClaudeThreadSummary &thread, const QUuid &runID) {
        m_transcriptSyncController->startLiveTranscriptWatch(thread, runID);
    };
    m_operations.stopLiveTranscriptWatch
        = [this](const QUuid &runID) { m_transcriptSyncController->stopLiveTranscriptWatch(runID); };
    m_operations.startPostRelayWatch
        = [this](const QString &threadID) { m_transcriptSyncController->startPostRelayWatch(threadID); };
    m_operations.stopPostRelayTranscriptWatch
        = [this](const QString &threadID) { m_transcriptSyncController->stopPostRelayTranscriptWatch(threadID); };

    // Subagents.
    m_subagentController
        = std::make_unique<SubagentController>(m_state, m_services, m_operations, *m_threadMetadataController,
            *m_sidebarController, *m_composingContextController, *m_messageViews, *m_sendController, this);
    m_operations.startSubagentPollingIfNeeded = [this] { m_subagentController->startSubagentPollingIfNeeded(); };

    // Steering and follow-ups.
    m_steerController = std::make_unique<SteerController>(m_state, m_services, m_operations, *m_settingsController,
        *m_threadMetadataController, *m_sendController, *m_runCleanupController, *m_runFinishController,
        *m_runViewQueries, this);
    m_operations.steerRun = [this](const QString &text) { m_steerController->steerRun(text); };
    m_runs->setSteerController(m_steerController.get());

    m_state.sidebar.folders.addObserver([this](const QList<ClaudeThreadFolder> &) {
        m_state.usage.usageSnapshot.set(makeUsageSnapshot(m_state.sidebar.folders.get(), m_services.clock->now(), 0));
    });
}

AppViewModel::~AppViewModel()
{
    m_startupController->tearDown();
    // Runs go on without the window; what they streamed so far is kept.
    for (const Run &run : std::as_const(m_state.runs.runs)) {
        if (run.activeAgentRun)
            m_runDiffController->saveRecord(*run.activeAgentRun);
    }
}

std::shared_ptr<StreamEventBuffer> AppViewModel::makeStreamEventBuffer(const QUuid &runID)
{
    return StreamEventBuffer::create(
        runID, this, *m_services.clock, [this](const QUuid &id, const QList<StreamEventBuffer::Entry> &batch) {
            m_streamEventHandler->handleBatch(id, batch);
        });
}

void AppViewModel::startUp()
{
    m_startupController->startUp();
}
