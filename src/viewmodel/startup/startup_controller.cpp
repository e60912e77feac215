#include "viewmodel/startup/startup_controller.h"

#include "platform/clock.h"
#include "platform/user_defaults.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/metadata/thread_metadata.h"
#include "viewmodel/requests/permission_request_controller.h"
#include "viewmodel/runs/runs.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/signin/auth_controller.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/transcripts/transcript_sync_controller.h"
#include "viewmodel/usage/usage.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto usageRefreshWait = 250ms;
constexpr int usageRefreshWaitLimit = 40;

} // namespace

StartupController::StartupController(Session &session, const Conversation &conversation, const Services &services,
    ComposerController &composer, Usage &usage, Settings &settings, ThreadMetadata &metadata, Threads &threads,
    AuthController &auth, PermissionRequestController &permissions, TranscriptSyncController &transcripts, Runs &runs,
    QObject *window)
    : m_session(session)
    , m_conversation(conversation)
    , m_services(services)
    , m_composer(composer)
    , m_usage(usage)
    , m_settings(settings)
    , m_metadata(metadata)
    , m_threads(threads)
    , m_auth(auth)
    , m_permissions(permissions)
    , m_transcripts(transcripts)
    , m_runs(runs)
    , m_window(window)
{ }

StartupController::~StartupController() = default;

void StartupController::startUp()
{
    if (m_session.isStarted())
        return;
    // From now on a change of a visibility limit reloads the session list.
    m_session.markStarted();

    m_permissions.observePermissionBridge();
    BackgroundJob::detached(
        [bridge = m_services.permissionBridge] { bridge->removeStaleFiles(std::chrono::seconds(staleBridgeFileAge)); });

    m_settings.restoreStoredSettings();

    m_composer.loadInstalledSkillsOnce();

    m_metadata.load();
    m_threads.loadSidebarCustomizations();

    // The keychain may take a while to answer (a locked keychain asks the user first), so it is
    // read off the GUI thread, with the CLI's own settings file; the remaining steps follow in
    // their order when both are in.
    BackgroundJob::run(
        m_window,
        [credentials = m_services.credentials, claude = m_services.claude] {
            const bool hasKimiKey = credentials->hasKimiAPIKey();
            const bool hasKimiModal = credentials->hasKimiModalCredentials();
            return std::tuple(hasKimiKey, hasKimiModal, claude->defaultEffort());
        },
        [this](std::tuple<bool, bool, std::optional<ClaudeEffort>> found) {
            finishStartUp(std::get<0>(found), std::get<1>(found), std::get<2>(found));
        });
}

void StartupController::finishStartUp(
    bool hasKimiKey, bool hasKimiModalCredentials, std::optional<ClaudeEffort> cliEffort)
{
    m_session.setKimiConnected(hasKimiKey);
    m_session.setKimiModalConnected(hasKimiModalCredentials);
    // The picker offers the routes whose credentials are stored from now on, so that a stored choice
    // of theirs is restored as it was, not read as another provider's model.
    m_settings.refreshAvailableModels();

    m_settings.restoreModelChoice(cliEffort);
    m_settings.applyThreadModelSettings(m_conversation.state().selectedThreadID.get().value_or(QString()));

    m_auth.beginCodexConnectionCheck(true);
}

void StartupController::handleActiveAccountChanged(AccountProvider provider)
{
    if (provider == AccountProvider::Codex)
        m_auth.beginCodexConnectionCheck(false);
    else
        m_auth.verifyClaudeAuthentication();
    awaitUsageRefreshThenRequest(0);
}

void StartupController::awaitUsageRefreshThenRequest(int waits)
{
    if (m_usage.state().isRefreshingUsageData.get() && waits < usageRefreshWaitLimit) {
        m_services.clock->singleShot(
            usageRefreshWait, m_window, [this, waits] { awaitUsageRefreshThenRequest(waits + 1); });
        return;
    }
    m_usage.requestRefresh(false, false);
}

void StartupController::tearDown()
{
    m_permissions.stopObservingPermissionBridge();
    m_auth.cancelPolls();
    m_usage.abandonAuthRetry();

    m_runs.detachFromWindow();
    m_transcripts.tearDown();
}
