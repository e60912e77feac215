#include "viewmodel/window/startup_controller.h"

#include "platform/clock.h"
#include "platform/user_defaults.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/metadata/thread_metadata_controller.h"
#include "viewmodel/services/services.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings_controller.h"
#include "viewmodel/signin/auth_controller.h"
#include "viewmodel/window/window_operations.h"
#include "viewmodel/window/window_state.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto usageRefreshWait = 250ms;
constexpr int usageRefreshWaitLimit = 40;

// The integer reading of a stored value; absent when it holds none.
std::optional<int> storedInteger(QLatin1StringView key)
{
    const std::optional<QVariant> stored = UserDefaults::value(key);
    if (!stored)
        return std::nullopt;
    bool ok = false;
    const int value = stored->toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

StartupController::StartupController(WindowState &state, Session &session, const Services &services,
    WindowOperations &operations, SettingsController &settings, ThreadMetadataController &metadata,
    AuthController &auth, QObject *window)
    : m_state(state)
    , m_session(session)
    , m_services(services)
    , m_operations(operations)
    , m_settings(settings)
    , m_metadata(metadata)
    , m_auth(auth)
    , m_window(window)
{ }

StartupController::~StartupController() = default;

void StartupController::startUp()
{
    if (m_session.isStarted())
        return;
    // From now on a change of a visibility limit reloads the session list.
    m_session.markStarted();

    installPermissionBridgeObserver();
    BackgroundJob::detached(
        [bridge = m_services.permissionBridge] { bridge->removeStaleFiles(std::chrono::seconds(staleBridgeFileAge)); });

    restoreStoredSettings();

    if (!m_state.conversation.hasLoadedComposerSkills) {
        m_state.conversation.hasLoadedComposerSkills = true;
        WindowOperations::call(m_operations.reloadInstalledComposerSkills);
    }

    m_metadata.loadSidebarCustomizationsAndThreadMetadata();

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

void StartupController::installPermissionBridgeObserver()
{
    BackgroundJob::detached([bridge = m_services.permissionBridge] { bridge->ensureDirectories(); });
    if (!m_bridgeObserver) {
        m_bridgeObserver = m_services.permissionBridge->observeChanges(
            [this] { WindowOperations::call(m_operations.permissionBridgeNotificationReceived); });
        m_state.requests.hasPermissionBridgeObserver = true;
    }
    WindowOperations::call(m_operations.schedulePermissionBridgeRefresh, 0ms);
}

void StartupController::restoreStoredSettings()
{
    PreferencesState &preferences = m_state.preferences;
    if (const auto stored = UserDefaults::value(SettingsController::permissionModeKey)) {
        const QString text = stored->toString();
        const std::optional<ToolPermissionMode> mode = text == "defaultPermissions"_L1
            ? std::optional(ToolPermissionMode::Ask)
            : fromRawValue<ToolPermissionMode>(text);
        if (mode) {
            preferences.selectedPermissionMode.set(*mode);
            if (*mode != ToolPermissionMode::Plan)
                preferences.lastSelectedNonPlanPermissionMode = *mode;
        }
    }
    if (UserDefaults::value(SettingsController::steerQueueingKey))
        preferences.isSteerQueueingEnabled.set(UserDefaults::boolValue(SettingsController::steerQueueingKey, true));
    if (const auto days = storedInteger(SettingsController::maxAgeDaysKey))
        m_state.sidebar.threadVisibilityMaxAgeDays.set(*days);
    if (const auto count = storedInteger(SettingsController::maxPrimaryThreadsKey))
        m_state.sidebar.threadVisibilityMaxPrimaryThreads.set(*count);
}

void StartupController::finishStartUp(
    bool hasKimiKey, bool hasKimiModalCredentials, std::optional<ClaudeEffort> cliEffort)
{
    const SessionState &session = m_session.state();
    PreferencesState &preferences = m_state.preferences;
    m_session.setKimiConnected(hasKimiKey);
    m_session.setKimiModalConnected(hasKimiModalCredentials);

    // The effort the user chose last, read before the model's observer may adjust and store it.
    const QString storedEffort
        = UserDefaults::value(SettingsController::selectedEffortKey).value_or(QVariant()).toString();

    const QString storedModel
        = UserDefaults::value(SettingsController::selectedModelIDKey).value_or(QVariant()).toString();
    if (!storedModel.isEmpty()) {
        // Codex is not checked yet; a stored Codex model comes back with the Codex check.
        bool accepted = false;
        switch (providerForModelID(storedModel)) {
        case AIProvider::Claude:
            accepted = true;
            break;
        case AIProvider::Kimi:
            accepted = session.isKimiConnected.get();
            break;
        case AIProvider::KimiModal:
            accepted = session.isKimiModalConnected.get();
            break;
        case AIProvider::Codex:
            accepted = session.isCodexConnected.get();
            break;
        }
        if (accepted)
            preferences.selectedModelID.set(storedModel);
    }

    if (UserDefaults::value(SettingsController::kimiReasoningKey))
        preferences.isKimiReasoningEnabled.set(UserDefaults::boolValue(SettingsController::kimiReasoningKey, true));
    if (UserDefaults::value(SettingsController::kimiModalReasoningKey))
        preferences.isKimiModalReasoningEnabled.set(
            UserDefaults::boolValue(SettingsController::kimiModalReasoningKey, true));

    preferences.selectedEffort.set(cliEffort.value_or(ClaudeEffort::Medium));
    const QList<ClaudeEffort> supported = m_settings.selectedModelOption().supportedEfforts;
    if (const auto effort = fromRawValue<ClaudeEffort>(storedEffort);
        effort && !supported.isEmpty() && supported.contains(*effort))
        preferences.selectedEffort.set(*effort);
    if (!supported.isEmpty() && !supported.contains(preferences.selectedEffort.get()))
        preferences.selectedEffort.set(
            supported.contains(ClaudeEffort::Medium) ? ClaudeEffort::Medium : supported.last());

    preferences.hasLoadedModelPreferences = true;
    m_settings.applyThreadModelSettings();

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
    if (m_state.usage.isRefreshingUsageData.get() && waits < usageRefreshWaitLimit) {
        m_services.clock->singleShot(
            usageRefreshWait, m_window, [this, waits] { awaitUsageRefreshThenRequest(waits + 1); });
        return;
    }
    WindowOperations::call(m_operations.requestUsageRefresh, false, false);
}

void StartupController::tearDown()
{
    m_state.requests.permissionBridgeRefreshTask.cancel();
    m_state.git.activeRunGitRefreshDebounceTask.cancel();
    m_auth.cancelPolls();
    m_state.usage.usageAuthRetryTask.cancel();

    WindowOperations::call(m_operations.closeStreamingEventBuffers);
    WindowOperations::call(m_operations.stopTranscriptWatchers);

    for (TaskHandle &task : m_state.transcriptWatches.liveTranscriptSafetyTasksByRunID)
        task.cancel();
    for (TaskHandle &task : m_state.transcriptWatches.postRelayTranscriptSafetyTasksByThreadID)
        task.cancel();
    for (Run &run : m_state.runs.runs)
        run.pendingPersistenceTask.cancel();

    m_bridgeObserver.reset();
    m_state.requests.hasPermissionBridgeObserver = false;
}
