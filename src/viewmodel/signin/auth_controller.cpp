#include "viewmodel/signin/auth_controller.h"

#include "agents/cli/provider_account_environment.h"
#include "model/logging_category.h"
#include "platform/preferences.h"
#include "storage/codex_model_catalog.h"
#include "storage/thread_model_settings.h"
#include "viewmodel/base/background_job.h"
#include "viewmodel/conversation/conversation.h"
#include "viewmodel/messages/messages.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/threads/threads.h"
#include "viewmodel/usage/usage.h"

using namespace Qt::StringLiterals;

CORVANE_LOGGING_CATEGORY(lcAuthController, "AuthController", "CORVANE_VIEWMODEL_DEBUG")

namespace {

const QString defaultModelID = u"claude-sonnet-5-5"_s;

} // namespace

AuthController::AuthController(Usage &usage, const Conversation &conversation, Messages &messages, Session &session,
    const Services &services, Threads &threads, Settings &settings, QObject *window)
    : m_usage(usage)
    , m_conversation(conversation)
    , m_messages(messages)
    , m_session(session)
    , m_services(services)
    , m_threads(threads)
    , m_settings(settings)
    , m_window(window)
{
    QObject::connect(&m_session, &Session::oneShotsReleased, window, [this] {
        if (std::exchange(m_modelRefreshHeld, false))
            refreshModelLists();
    });
}

bool AuthController::hasFallbackRoute() const
{
    return m_session.state().isKimiConnected.get() || m_session.state().isCodexConnected.get();
}

QString AuthController::fallbackRouteName() const
{
    // Kimi Code is named whenever its key is stored, even when Codex is signed in too.
    return m_session.state().isKimiConnected.get() ? u"Kimi Code"_s : u"Codex"_s;
}

void AuthController::checkClaudeAuthentication()
{
    startClaudeAuthenticationCheck([this](const ClaudeCLIService::AuthCheckResult &result, bool wasSignedIn) {
        applyClaudeAuthentication(result, wasSignedIn);
    });
}

void AuthController::startClaudeAuthenticationCheck(
    std::function<void(const ClaudeCLIService::AuthCheckResult &, bool wasSignedIn)> answered)
{
    m_usage.abandonAuthRetry();
    m_loginPollingTask.cancel();
    m_loginPollingTask = {};

    const bool wasSignedIn = m_session.isSignedIn();
    if (!wasSignedIn)
        m_session.setAuthState(ClaudeAuth::Checking{});
    m_session.setAuthStatusNote(QString());
    m_session.showStatus(u"Checking Claude authentication..."_s);

    BackgroundJob::run(
        m_window, [claude = m_services.claude] { return claude->checkAuthentication(); },
        [wasSignedIn, answered = std::move(answered)](
            ClaudeCLIService::AuthCheckResult result) { answered(result, wasSignedIn); });
}

void AuthController::applyClaudeAuthentication(const ClaudeCLIService::AuthCheckResult &result, bool wasSignedIn)
{
    const SessionState &session = m_session.state();
    if (std::holds_alternative<ClaudeAuth::Authenticated>(result)) {
        clearProviderNeedsAuth(AIProvider::Claude);
        if (const auto &challenge = session.providerAuthChallenge.get();
            challenge && challenge->provider == AIProvider::Claude)
            dismissProviderAuthChallenge();
        m_session.setAuthState(ClaudeAuth::Authenticated{});
        m_session.showStatus(u"Ready"_s);
        refreshModelLists();
        m_threads.reloadSessions();
        return;
    }

    markProviderNeedsAuth(AIProvider::Claude);
    if (const auto *missing = std::get_if<ClaudeAuth::BinaryMissing>(&result)) {
        if (hasFallbackRoute()) {
            m_session.setAuthState(ClaudeAuth::Authenticated{});
            m_session.showStatus(u"Claude CLI missing \u2014 using "_s + fallbackRouteName());
            refreshModelLists();
            m_threads.reloadSessions();
        } else {
            m_session.setAuthState(*missing);
            resetConversationStateAfterSignOut();
            m_session.showStatus(u"Claude CLI missing"_s);
        }
        return;
    }

    const auto &signedOut = std::get<ClaudeAuth::Unauthenticated>(result);
    if (hasFallbackRoute()) {
        m_session.setAuthState(ClaudeAuth::Authenticated{});
        m_session.showStatus(u"Ready with "_s + fallbackRouteName());
        refreshModelLists();
        m_threads.reloadSessions();
    } else if (wasSignedIn) {
        // The shell stays; the user is asked to sign in again over it.
        presentProviderAuthChallenge(
            AIProvider::Claude, ProviderAuthChallenge::Origin::Session, signedOut.message, QString());
        m_session.showStatus(u"Claude login required"_s);
    } else {
        m_session.setAuthState(signedOut);
        resetConversationStateAfterSignOut();
        m_session.showStatus(u"Claude login required"_s);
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
            if (!m_session.isSignedIn())
                m_session.setAuthState(ClaudeAuth::Authenticated{});
            refreshModelLists();
            m_threads.reloadSessions();
        });
}

void AuthController::openClaudeLogin()
{
    const std::optional<QString> folder = ProviderAccountEnvironment::shared().claudeConfigDirectory();
    BackgroundJob::run(
        m_window, [claude = m_services.claude, folder] { return claude->openLoginInTerminal(folder); },
        [this](std::expected<void, QString> opened) {
            if (!opened) {
                m_session.setAuthStatusNote(opened.error());
                return;
            }
            m_session.setAuthStatusNote(u"Terminal opened. Complete Claude login there. Corvane will continue "
                                        u"automatically when you return."_s);
            m_loginPollingTask.cancel();
            const TaskHandle task = TaskHandle::start();
            m_loginPollingTask = task;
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
                const bool current = m_loginPollingTask == task;
                if (std::holds_alternative<ClaudeAuth::Authenticated>(result)) {
                    m_loginPollingTask.cancel();
                    m_loginPollingTask = {};
                    checkClaudeAuthentication();
                } else if (std::holds_alternative<ClaudeAuth::BinaryMissing>(result)
                    || failedChecks + 1 >= claudeLoginPollLimit) {
                    if (current)
                        m_loginPollingTask = {};
                } else {
                    pollClaudeLogin(task, failedChecks + 1);
                }
            });
    }));
}

void AuthController::logoutClaude(std::function<void()> finished)
{
    m_loginPollingTask.cancel();
    m_loginPollingTask = {};
    m_session.showStatus(u"Logging out of Claude\u2026"_s);
    BackgroundJob::run(
        m_window, [claude = m_services.claude] { return claude->logout(); },
        [this, finished = std::move(finished)](const std::expected<void, QString> &done) {
            if (!done) {
                m_session.showStatus(u"Claude logout failed: "_s + done.error());
            } else {
                markProviderNeedsAuth(AIProvider::Claude);
                m_session.setAuthStatusNote({});
                m_session.setAuthState(ClaudeAuth::Unauthenticated{ u"Logged out of Claude. Log in to continue."_s });
                resetConversationStateAfterSignOut();
                m_session.showStatus(u"Logged out of Claude"_s);
            }
            if (finished)
                finished();
        });
}

void AuthController::startCodexTerminalLogin()
{
    const std::optional<QString> folder = ProviderAccountEnvironment::shared().codexHome();
    BackgroundJob::run(
        m_window, [codex = m_services.codex, folder] { return codex->openLoginInTerminal(folder); },
        [this](const std::expected<void, QString> &opened) {
            if (!opened) {
                m_session.setCodexConnectionDetail(opened.error());
                m_session.showStatus(opened.error());
                return;
            }
            m_session.setCodexConnectionDetail(u"Waiting for Codex login in the terminal\u2026"_s);
            m_codexLoginPollingTask.cancel();
            const TaskHandle task = TaskHandle::start();
            m_codexLoginPollingTask = task;
            pollCodexLogin(task, 0);
        });
}

void AuthController::pollCodexLogin(TaskHandle task, int failedChecks)
{
    task.waitOn(m_services.clock->singleShot(claudeLoginPollInterval, m_window, [this, task, failedChecks] {
        if (task.isCancelled())
            return;
        BackgroundJob::run(
            m_window, [codex = m_services.codex] { return codex->loginStatus(); },
            [this, task, failedChecks](const CodexConnection::Status &status) {
                if (task.isCancelled())
                    return;
                if (std::holds_alternative<CodexConnection::Connected>(status)) {
                    m_codexLoginPollingTask = {};
                    beginCodexConnectionCheck();
                } else if (std::holds_alternative<CodexConnection::BinaryMissing>(status)
                    || failedChecks + 1 >= claudeLoginPollLimit) {
                    if (m_codexLoginPollingTask == task)
                        m_codexLoginPollingTask = {};
                } else {
                    pollCodexLogin(task, failedChecks + 1);
                }
            });
    }));
}

void AuthController::recheckSignInsOnActivation()
{
    // Before start-up has checked anything there is nothing to read again.
    if (!m_session.isStarted() || std::holds_alternative<ClaudeAuth::Checking>(m_session.state().authState.get()))
        return;
    const std::chrono::milliseconds now = m_services.clock->monotonicNow();
    if (m_lastActivationRecheck && now - *m_lastActivationRecheck < activationRecheckInterval)
        return;
    m_lastActivationRecheck = now;
    const SessionState &session = m_session.state();
    if (!session.isCodexConnected.get() && !m_codexLoginPollingTask.isRunning())
        beginCodexConnectionCheck();
    if ((!m_session.isSignedIn() || session.providersNeedingAuth.get().contains(AIProvider::Claude))
        && !m_loginPollingTask)
        verifyClaudeAuthentication();
}

namespace {

// The Codex check's work off the GUI thread: the login status, and the cached models once connected.
std::pair<CodexConnection::Status, QList<ClaudeModelOption>> codexStatusAndModels(CodexCLIPort &codex)
{
    const CodexConnection::Status status = codex.loginStatus();
    const QList<ClaudeModelOption> models = std::holds_alternative<CodexConnection::Connected>(status)
        ? codex.loadCachedModels()
        : QList<ClaudeModelOption>();
    return std::pair(status, models);
}

} // namespace

void AuthController::beginCodexConnectionCheck()
{
    m_session.setCodexConnectionDetail(u"Checking Codex CLI and login\u2026"_s);
    BackgroundJob::run(
        m_window, [codex = m_services.codex] { return codexStatusAndModels(*codex); },
        [this](std::pair<CodexConnection::Status, QList<ClaudeModelOption>> checked) {
            applyCodexConnectionStatus(checked.first, checked.second);
        });
}

std::shared_ptr<StartupSignIn> AuthController::startStartupSignIn()
{
    auto signIn = std::make_shared<StartupSignIn>();
    m_session.setCodexConnectionDetail(u"Checking Codex CLI and login\u2026"_s);
    BackgroundJob::run(
        m_window, [codex = m_services.codex] { return codexStatusAndModels(*codex); },
        [this, signIn](std::pair<CodexConnection::Status, QList<ClaudeModelOption>> checked) {
            signIn->codex = std::move(checked);
            applyStartupSignIn(*signIn);
        });
    startClaudeAuthenticationCheck([this, signIn](const ClaudeCLIService::AuthCheckResult &result, bool wasSignedIn) {
        signIn->claude = result;
        signIn->claudeWasSignedIn = wasSignedIn;
        applyStartupSignIn(*signIn);
    });
    return signIn;
}

void AuthController::releaseStartupSignIn(const std::shared_ptr<StartupSignIn> &signIn)
{
    signIn->released = true;
    applyStartupSignIn(*signIn);
}

void AuthController::applyStartupSignIn(StartupSignIn &signIn)
{
    if (!signIn.released)
        return;
    if (signIn.codex && !signIn.codexApplied) {
        signIn.codexApplied = true;
        applyCodexConnectionStatus(signIn.codex->first, signIn.codex->second);
    }
    // A signed-in Claude opens the window whatever Codex answers.
    if (signIn.claude && !signIn.claudeApplied
        && (signIn.codexApplied || std::holds_alternative<ClaudeAuth::Authenticated>(*signIn.claude))) {
        signIn.claudeApplied = true;
        applyClaudeAuthentication(*signIn.claude, signIn.claudeWasSignedIn);
    }
}

void AuthController::applyCodexConnectionStatus(
    const CodexConnection::Status &status, const QList<ClaudeModelOption> &models)
{
    const PreferencesState &preferences = m_settings.state();
    m_session.setCodexConnectionDetail(CodexConnection::detailText(status));
    if (const auto *connected = std::get_if<CodexConnection::Connected>(&status)) {
        m_session.setCodexConnection(true, connected->authDescription);
        clearProviderNeedsAuth(AIProvider::Codex);
        m_settings.setCodexModels(models);
        m_settings.refreshAvailableModels();
        const QString threadID = m_conversation.state().selectedThreadID.get().value_or(QString());
        if (const auto stored = ThreadModelSettingsStore::threadModelSettings(threadID)) {
            if (providerForModelID(stored->modelID) == AIProvider::Codex)
                m_settings.applyThreadModelSettings(threadID);
            return;
        }
        const QString storedModel = Preferences::instance().value(Preferences::selectedModelID);
        if (providerForModelID(storedModel) == AIProvider::Codex
            && std::ranges::any_of(preferences.availableModels.get(),
                [&](const ClaudeModelOption &model) { return model.id == storedModel; }))
            m_settings.selectModel(storedModel);
        return;
    }
    const bool codexSelected = providerForModelID(preferences.selectedModelID.get()) == AIProvider::Codex;
    m_session.setCodexConnection(false, u"Not logged in"_s);
    m_settings.setCodexModels({});
    m_settings.removeAvailableModels(
        [](const ClaudeModelOption &model) { return providerForModelID(model.id) == AIProvider::Codex; });
    if (codexSelected)
        m_settings.selectModel(defaultModelID);
}

void AuthController::refreshModelLists()
{
    // Each model is probed with a run of the CLI: after the shell's first frame.
    if (m_session.holdsOneShots()) {
        m_modelRefreshHeld = true;
        return;
    }
    // A run's first start asks the CLI what it takes (each question a start of the CLI): asked now,
    // beside the models, the first send finds the answers kept and starts its run at once.
    BackgroundJob::detached([claude = m_services.claude] { claude->prepareRunProbes(); });
    BackgroundJob::run(
        m_window, [claude = m_services.claude] { return claude->discoverModels(); },
        [this](ClaudeCLIService::ModelDiscoveryResult discovered) { applyModelDiscovery(discovered); });
}

void AuthController::applyModelDiscovery(const ClaudeCLIService::ModelDiscoveryResult &discovered)
{
    m_modelRefreshRetryTask.cancel();
    m_modelRefreshRetryTask = {};
    if (!discovered.unreachableMessage) {
        applyModelRefresh(discovered.models, discovered.authFailureMessage);
        return;
    }
    // Nothing was learnt of the models: a server briefly down must not take them, nor the user's
    // choice, away.
    qCInfo(lcAuthController) << "model discovery reached no API; the model list stays and is probed again later";
    m_settings.refreshAvailableModels();
    TaskHandle task = TaskHandle::start();
    m_modelRefreshRetryTask = task;
    task.waitOn(m_services.clock->singleShot(modelRefreshRetryDelay, m_window, [this, task] {
        if (!task.isCancelled() && m_modelRefreshRetryTask == task)
            refreshModelLists();
    }));
}

void AuthController::applyModelRefresh(
    const QList<ClaudeModelOption> &models, const std::optional<QString> &failureText)
{
    const PreferencesState &preferences = m_settings.state();
    if (failureText) {
        // The Claude models stay as they were; the other connected routes' models are offered.
        m_settings.refreshAvailableModels();
        m_session.setAuthStatusNote(
            u"Model refresh could not verify authentication in the background. Keeping your current session.\n\n"_s
            + *failureText);
        return;
    }
    m_settings.setClaudeModels(models);
    const QList<ClaudeModelOption> &available = preferences.availableModels.get();
    const auto listed = [&](const QString &id) {
        return std::ranges::any_of(available, [&](const ClaudeModelOption &model) { return model.id == id; });
    };
    // Discovery speaks for Claude's models only: a chosen model of another route stays chosen.
    if (listed(preferences.selectedModelID.get())
        || providerForModelID(preferences.selectedModelID.get()) != AIProvider::Claude)
        return;
    m_settings.selectModel(listed(defaultModelID) ? defaultModelID : available.first().id);
}

void AuthController::selectFirstAlternativeModel(AIProvider provider)
{
    m_settings.selectFirstAlternativeModel(provider, m_session.state().providersNeedingAuth.get());
}

void AuthController::markProviderNeedsAuth(AIProvider provider)
{
    m_session.markProviderNeedsAuth(provider);
}

void AuthController::clearProviderNeedsAuth(AIProvider provider)
{
    m_session.clearProviderNeedsAuth(provider);
}

void AuthController::dismissProviderAuthChallenge()
{
    m_providerAuthPollingTask.cancel();
    m_providerAuthPollingTask = {};
    if (m_session.state().providerAuthChallenge.get())
        m_session.setProviderAuthChallenge(std::nullopt);
}

QString AuthController::providerAuthDetail(AIProvider provider) const
{
    const SessionState &session = m_session.state();
    if (const QString remembered = session.lastProviderAuthDetailByProvider.value(provider); !remembered.isEmpty())
        return remembered;
    switch (provider) {
    case AIProvider::Kimi:
    case AIProvider::KimiModal:
        return {};
    case AIProvider::Claude:
        return session.authStatusNote.get();
    case AIProvider::Codex:
        return session.codexConnectionDetail.get();
    }
    return {};
}

void AuthController::presentProviderAuthChallenge(
    AIProvider provider, ProviderAuthChallenge::Origin origin, const QString &detail, const QString &pendingPrompt)
{
    m_session.markProviderNeedsAuth(provider, detail);
    if (std::optional<ProviderAuthChallenge> shown = m_session.state().providerAuthChallenge.get();
        shown && shown->provider == provider) {
        if (shown->pendingPrompt.isEmpty()) {
            shown->pendingPrompt = pendingPrompt;
            m_session.setProviderAuthChallenge(std::move(shown));
        }
        return;
    }
    m_providerAuthPollingTask.cancel();
    m_providerAuthPollingTask = TaskHandle();
    m_session.setProviderAuthChallenge(ProviderAuthChallenge{ .id = QUuid::createUuid(),
        .provider = provider,
        .origin = origin,
        .detail = detail,
        .pendingPrompt = pendingPrompt,
        .isAwaitingLogin = false,
        .statusNote = {},
        .errorNote = {} });
}

void AuthController::cancelPolls()
{
    m_modelRefreshRetryTask.cancel();
    m_loginPollingTask.cancel();
    m_providerAuthPollingTask.cancel();
    m_codexLoginPollingTask.cancel();
}

void AuthController::resetConversationStateAfterSignOut()
{
    m_session.announceSignOut();
}
