#include "viewmodel/signin/auth_controller.h"

#include "accounts/provider_account_environment.h"
#include "platform/user_defaults.h"
#include "storage/codex_model_catalog.h"
#include "storage/thread_model_settings.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/settings/settings_controller.h"
#include "viewmodel/window/window_operations.h"
#include "viewmodel/window/window_state.h"

using namespace Qt::StringLiterals;

namespace {

const QString defaultModelID = u"claude-sonnet-5-5"_s;

} // namespace

AuthController::AuthController(WindowState &state, const Services &services, WindowOperations &operations,
    SettingsController &settings, QObject *window)
    : m_state(state)
    , m_services(services)
    , m_operations(operations)
    , m_settings(settings)
    , m_window(window)
{ }

bool AuthController::hasFallbackRoute() const
{
    return m_state.session.isKimiConnected.get() || m_state.session.isCodexConnected.get();
}

QString AuthController::fallbackRouteName() const
{
    // Kimi Code is named whenever its key is stored, even when Codex is signed in too.
    return m_state.session.isKimiConnected.get() ? u"Kimi Code"_s : u"Codex"_s;
}

void AuthController::checkClaudeAuthentication()
{
    SessionState &session = m_state.session;
    m_state.usage.usageAuthRetryTask.cancel();
    m_state.usage.usageAuthRetryTask = {};
    m_state.usage.isAwaitingUsageTokenRefresh.set(false);
    session.authLoginPollingTask.cancel();
    session.authLoginPollingTask = {};

    const bool wasSignedIn = std::holds_alternative<ClaudeAuth::Authenticated>(session.authState.get());
    if (!wasSignedIn)
        session.authState.set(ClaudeAuth::Checking{});
    session.authStatusNote.set(QString());
    session.statusText.set(u"Checking Claude authentication..."_s);

    BackgroundJob::run(
        m_window, [claude = m_services.claude] { return claude->checkAuthentication(); },
        [this, wasSignedIn](
            ClaudeCLIService::AuthCheckResult result) { applyClaudeAuthentication(result, wasSignedIn); });
}

void AuthController::applyClaudeAuthentication(const ClaudeCLIService::AuthCheckResult &result, bool wasSignedIn)
{
    SessionState &session = m_state.session;
    if (std::holds_alternative<ClaudeAuth::Authenticated>(result)) {
        clearProviderNeedsAuth(AIProvider::Claude);
        if (const auto &challenge = session.providerAuthChallenge.get();
            challenge && challenge->provider == AIProvider::Claude)
            dismissProviderAuthChallenge();
        session.authState.set(ClaudeAuth::Authenticated{});
        session.statusText.set(u"Ready"_s);
        refreshModelLists();
        WindowOperations::call(m_operations.reloadSessions);
        return;
    }

    markProviderNeedsAuth(AIProvider::Claude);
    if (const auto *missing = std::get_if<ClaudeAuth::BinaryMissing>(&result)) {
        if (hasFallbackRoute()) {
            session.authState.set(ClaudeAuth::Authenticated{});
            session.statusText.set(u"Claude CLI missing \u2014 using "_s + fallbackRouteName());
            refreshModelLists();
            WindowOperations::call(m_operations.reloadSessions);
        } else {
            session.authState.set(*missing);
            resetConversationStateAfterSignOut();
            session.statusText.set(u"Claude CLI missing"_s);
        }
        return;
    }

    const auto &signedOut = std::get<ClaudeAuth::Unauthenticated>(result);
    if (hasFallbackRoute()) {
        session.authState.set(ClaudeAuth::Authenticated{});
        session.statusText.set(u"Ready with "_s + fallbackRouteName());
        refreshModelLists();
        WindowOperations::call(m_operations.reloadSessions);
    } else if (wasSignedIn) {
        // The shell stays; the user is asked to sign in again over it.
        WindowOperations::call(m_operations.presentProviderAuthChallenge, AIProvider::Claude,
            ProviderAuthChallenge::Origin::Session, signedOut.message, QString());
        session.statusText.set(u"Claude login required"_s);
    } else {
        session.authState.set(signedOut);
        resetConversationStateAfterSignOut();
        session.statusText.set(u"Claude login required"_s);
    }
}

void AuthController::verifyClaudeAuthentication()
{
    BackgroundJob::run(
        m_window, [claude = m_services.claude] { return claude->checkAuthentication(); },
        [this](ClaudeCLIService::AuthCheckResult result) {
            if (!std::holds_alternative<ClaudeAuth::Authenticated>(result)) {
                markProviderNeedsAuth(AIProvider::Claude);
                return;
            }
            clearProviderNeedsAuth(AIProvider::Claude);
            if (!std::holds_alternative<ClaudeAuth::Authenticated>(m_state.session.authState.get()))
                m_state.session.authState.set(ClaudeAuth::Authenticated{});
            refreshModelLists();
            WindowOperations::call(m_operations.reloadSessions);
        });
}

void AuthController::openClaudeLogin()
{
    const std::optional<QString> folder = ProviderAccountEnvironment::shared().claudeConfigDirectory();
    BackgroundJob::run(
        m_window, [claude = m_services.claude, folder] { return claude->openLoginInTerminal(folder); },
        [this](std::expected<void, QString> opened) {
            if (!opened) {
                m_state.session.authStatusNote.set(opened.error());
                return;
            }
            m_state.session.authStatusNote.set(u"Terminal opened. Complete Claude login there. Corvane will continue "
                                               u"automatically when you return."_s);
            m_state.session.authLoginPollingTask.cancel();
            const TaskHandle task = TaskHandle::start();
            m_state.session.authLoginPollingTask = task;
            pollClaudeLogin(task, 0);
        });
}

void AuthController::pollClaudeLogin(TaskHandle task, int failedChecks)
{
    task.waitOn(m_services.clock->singleShot(claudeLoginPollInterval, m_window, [this, task, failedChecks] {
        if (task.isCancelled())
            return;
        BackgroundJob::run(
            m_window, [claude = m_services.claude] { return claude->checkAuthentication(); },
            [this, task, failedChecks](ClaudeCLIService::AuthCheckResult result) {
                if (task.isCancelled())
                    return;
                SessionState &session = m_state.session;
                const bool current = session.authLoginPollingTask == task;
                if (std::holds_alternative<ClaudeAuth::Authenticated>(result)) {
                    session.authLoginPollingTask.cancel();
                    session.authLoginPollingTask = {};
                    checkClaudeAuthentication();
                } else if (std::holds_alternative<ClaudeAuth::BinaryMissing>(result)
                    || failedChecks + 1 >= claudeLoginPollLimit) {
                    if (current)
                        session.authLoginPollingTask = {};
                } else {
                    pollClaudeLogin(task, failedChecks + 1);
                }
            });
    }));
}

void AuthController::beginCodexConnectionCheck(bool thenCheckClaude)
{
    m_state.session.codexConnectionDetail.set(u"Checking Codex CLI and login\u2026"_s);
    BackgroundJob::run(
        m_window,
        [codex = m_services.codex] {
            const CodexConnection::Status status = codex->loginStatus();
            const QList<ClaudeModelOption> models = std::holds_alternative<CodexConnection::Connected>(status)
                ? codex->loadCachedModels()
                : QList<ClaudeModelOption>();
            return std::pair(status, models);
        },
        [this, thenCheckClaude](std::pair<CodexConnection::Status, QList<ClaudeModelOption>> checked) {
            applyCodexConnectionStatus(checked.first, checked.second);
            if (thenCheckClaude)
                checkClaudeAuthentication();
        });
}

void AuthController::applyCodexConnectionStatus(
    const CodexConnection::Status &status, const QList<ClaudeModelOption> &models)
{
    SessionState &session = m_state.session;
    PreferencesState &preferences = m_state.preferences;
    session.codexConnectionDetail.set(CodexConnection::detailText(status));
    if (const auto *connected = std::get_if<CodexConnection::Connected>(&status)) {
        session.isCodexConnected.set(true);
        clearProviderNeedsAuth(AIProvider::Codex);
        session.codexAuthModeDescription.set(connected->authDescription);
        preferences.codexModels = models;
        preferences.availableModels.set(mergedAvailableModels());
        const QString threadID = m_state.conversation.selectedThreadID.get().value_or(QString());
        if (const auto stored = ThreadModelSettingsStore::threadModelSettings(threadID)) {
            if (providerForModelID(stored->modelID) == AIProvider::Codex)
                m_settings.applyThreadModelSettings();
            return;
        }
        const QString storedModel
            = UserDefaults::value(SettingsController::selectedModelIDKey).value_or(QVariant()).toString();
        if (providerForModelID(storedModel) == AIProvider::Codex
            && std::ranges::any_of(preferences.availableModels.get(),
                [&](const ClaudeModelOption &model) { return model.id == storedModel; }))
            preferences.selectedModelID.set(storedModel);
        return;
    }
    const bool codexSelected = providerForModelID(preferences.selectedModelID.get()) == AIProvider::Codex;
    session.isCodexConnected.set(false);
    session.codexAuthModeDescription.set(u"Not logged in"_s);
    preferences.codexModels.clear();
    preferences.availableModels.modify([](QList<ClaudeModelOption> &available) {
        available.removeIf(
            [](const ClaudeModelOption &model) { return providerForModelID(model.id) == AIProvider::Codex; });
    });
    if (codexSelected)
        preferences.selectedModelID.set(defaultModelID);
}

void AuthController::refreshModelLists()
{
    BackgroundJob::run(
        m_window, [claude = m_services.claude] { return claude->discoverModels(); },
        [this](ClaudeCLIService::ModelDiscoveryResult discovered) {
            applyModelRefresh(discovered.models, discovered.authFailureMessage);
        });
}

void AuthController::applyModelRefresh(
    const QList<ClaudeModelOption> &models, const std::optional<QString> &failureText)
{
    PreferencesState &preferences = m_state.preferences;
    if (failureText) {
        if (preferences.availableModels.get().isEmpty())
            preferences.availableModels.set(mergedAvailableModels());
        m_state.session.authStatusNote.set(
            u"Model refresh could not verify authentication in the background. Keeping your current session.\n\n"_s
            + *failureText);
        return;
    }
    preferences.claudeModels = models.isEmpty() ? claudeModelCatalog() : models;
    preferences.availableModels.set(mergedAvailableModels());
    const QList<ClaudeModelOption> &available = preferences.availableModels.get();
    const auto listed = [&](const QString &id) {
        return std::ranges::any_of(available, [&](const ClaudeModelOption &model) { return model.id == id; });
    };
    if (listed(preferences.selectedModelID.get()))
        return;
    preferences.selectedModelID.set(listed(defaultModelID) ? defaultModelID : available.first().id);
}

QList<ClaudeModelOption> AuthController::mergedAvailableModels() const
{
    const PreferencesState &preferences = m_state.preferences;
    QList<ClaudeModelOption> merged = preferences.claudeModels;
    if (m_state.session.isKimiConnected.get())
        merged += kimiModelCatalog();
    if (m_state.session.isKimiModalConnected.get())
        merged += kimiModalModelCatalog();
    if (m_state.session.isCodexConnected.get())
        merged += preferences.codexModels.isEmpty() ? codexModelCatalog() : preferences.codexModels;
    QSet<QString> seen;
    merged.removeIf([&](const ClaudeModelOption &model) {
        if (seen.contains(model.id))
            return true;
        seen.insert(model.id);
        return false;
    });
    return merged;
}

void AuthController::selectFirstAlternativeModel(AIProvider provider)
{
    PreferencesState &preferences = m_state.preferences;
    if (providerForModelID(preferences.selectedModelID.get()) != provider)
        return;
    const QSet<AIProvider> &needingAuth = m_state.session.providersNeedingAuth.get();
    for (const ClaudeModelOption &model : preferences.availableModels.get()) {
        const AIProvider modelProvider = providerForModelID(model.id);
        if (modelProvider == provider || needingAuth.contains(modelProvider))
            continue;
        preferences.selectedModelID.set(model.id);
        return;
    }
}

void AuthController::markProviderNeedsAuth(AIProvider provider)
{
    if (!m_state.session.providersNeedingAuth.get().contains(provider))
        m_state.session.providersNeedingAuth.modify([provider](QSet<AIProvider> &set) { set.insert(provider); });
}

void AuthController::clearProviderNeedsAuth(AIProvider provider)
{
    m_state.session.lastProviderAuthDetailByProvider.remove(provider);
    if (m_state.session.providersNeedingAuth.get().contains(provider))
        m_state.session.providersNeedingAuth.modify([provider](QSet<AIProvider> &set) { set.remove(provider); });
}

void AuthController::dismissProviderAuthChallenge()
{
    m_state.session.providerAuthPollingTask.cancel();
    m_state.session.providerAuthPollingTask = {};
    if (m_state.session.providerAuthChallenge.get())
        m_state.session.providerAuthChallenge.set(std::nullopt);
}

void AuthController::resetConversationStateAfterSignOut()
{
    WindowOperations::call(m_operations.tearDownRunState);
    ConversationState &conversation = m_state.conversation;
    conversation.selectedThreadLoadTask.cancel();
    conversation.selectedThreadLoadTask = {};
    ++conversation.selectedThreadLoadGeneration;
    m_state.sidebar.visibleThreadWarmTask.cancel();
    ++m_state.sidebar.visibleThreadWarmGeneration;
    for (TaskHandle &task : m_state.messageCache.threadPrefetchTasksByThreadID)
        task.cancel();
    m_state.messageCache.threadPrefetchTasksByThreadID.clear();

    PendingRequestsState &requests = m_state.requests;
    requests.pendingPermissionRequests.clear();
    requests.permissionBridgeRetryCountByRequestID.clear();
    requests.pendingPlanInputRequests.clear();
    requests.pendingPlanExitRequests.clear();
    requests.recentPlanClarificationAnswersByTarget.clear();
    requests.optimisticPlanInputMessagesByTarget.clear();
    requests.scheduledPlanImplementationRunIDs.clear();
    requests.planCompletionContextByRunID.clear();
    requests.revision.set(requests.revision.get() + 1);

    WindowOperations::call(m_operations.clearComposerInput);
    conversation.composerDraftByContextKey.clear();
    conversation.pendingSteerInstructionsByContextKey.set({});

    MessageCacheState &cache = m_state.messageCache;
    cache.cachedMessagesByThreadID.clear();
    cache.cachedCLIContextInputTokensByThreadID.clear();
    cache.cachedTranscriptSignatureByThreadID.clear();
    cache.cachedFullThreadHydrationByThreadID.clear();
    cache.cachedThreadMessageOrder.clear();
    conversation.conversationRenderIDByThreadID.clear();
    m_state.subagents.subagentTranscriptSnapshotCache.clear();
    m_state.subagents.subagentMetaSnapshotCache.clear();
    m_state.subagents.activeSubagentCardCache.reset();

    m_state.sidebar.folders.set({});
    conversation.selectedThreadID.set(std::nullopt);
    conversation.selectedThread.set(std::nullopt);
    m_state.sidebar.activeFolderProjectPath.set(std::nullopt);
    conversation.activeComposingContextID.set(std::nullopt);
    conversation.loadingThreadID.set(std::nullopt);
    conversation.cliContextInputTokens.set(std::nullopt);
    conversation.messages.set({});
    conversation.isComposingNewThread.set(false);

    GitState &git = m_state.git;
    git.gitRepositoryRoot.set(std::nullopt);
    git.gitBranchName.set(QString());
    git.gitLocalBranches.set({});
    git.gitUnavailableReason.set(u"No Git repository selected."_s);
    git.gitStagedSummary.set({});
    git.gitUnstagedSummary.set({});
    git.gitPushAvailability.set(GitPushAvailability{ .isAvailable = false,
        .hasUpstream = false,
        .remoteName = std::nullopt,
        .reason = u"No Git repository selected."_s });
    git.gitIsGitHubCLIInstalled.set(false);
    git.gitCommits.set({});
    git.gitDiffFiles.set({});
    git.gitDiffLinesByFile.set({});
    git.gitActionPatchesByFile.clear();
    git.gitPatchLoadingPaths.set({});
    git.runDiffLinesByKey.set({});
    git.runDiffLoadingKeys.set({});
    git.gitLineActionInFlightIDs.set({});
    git.isApplyingGitBulkAction.set(false);
    git.isLoadingGitData.set(false);
    git.pendingGitRefreshAfterCurrentLoad = false;
    WindowOperations::call(m_operations.resetRunDiffRefsIfIdle);
}
