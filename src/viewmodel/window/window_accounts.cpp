#include "viewmodel/window/window_accounts.h"

#include "accounts/agent_account_usage_source.h"
#include "accounts/process_accounts.h"
#include "accounts/provider_account_store.h"
#include "accounts/provider_sign_in.h"
#include "agents/cli/provider_account_environment.h"
#include "viewmodel/composer/composer_controller.h"
#include "viewmodel/composer/provider_settings_controller.h"
#include "viewmodel/session/session.h"
#include "viewmodel/settings/models_view_model.h"
#include "viewmodel/settings/settings.h"
#include "viewmodel/signin/auth_controller.h"
#include "viewmodel/startup/startup_controller.h"
#include "viewmodel/usage/usage.h"
#include "viewmodel/usage/usage_view_model.h"
#include "viewmodel/window/app_view_model.h"

using namespace Qt::StringLiterals;

WindowAccounts::WindowAccounts(AppViewModel &viewModel, QObject *parent)
    : QObject(parent)
    , m_inputs(viewModel.accountsInputs())
    , m_store(ProcessAccounts::store())
{
    if (CLIToolUpdateService *updates = ProcessAccounts::updates())
        m_updates = std::make_unique<CLIToolUpdateViewModel>(*updates);
    if (m_store)
        connectStore(viewModel);
}

WindowAccounts::~WindowAccounts() = default;

void WindowAccounts::connectStore(AppViewModel &viewModel)
{
    m_accounts = std::make_unique<ProviderAccountsViewModel>(*m_store, viewModel.clock());
    m_challenge = std::make_unique<ProviderAuthChallengeViewModel>();
    m_reauthentication
        = std::make_unique<ProviderReauthentication>(viewModel.clock(), std::make_shared<AgentCliSignIn>(), *this);

    connect(m_store, &ProviderAccountStore::activeAccountChanged, this, [this](AccountProvider provider) {
        m_inputs.startup.handleActiveAccountChanged(provider == AccountProvider::Codex
                ? StartupController::AccountProvider::Codex
                : StartupController::AccountProvider::Claude);
    });
    connect(m_store, &ProviderAccountStore::accountFolderProblem, this,
        [this](const QString &, const QString &reason) { setStatusText(reason); });
    connect(m_store, &ProviderAccountStore::signInCouldNotOpen, this,
        [this](const QString &, const QString &reason) { setStatusText(reason); });
    // Each usage refresh of the window hands the active accounts' figures to the store, which then
    // refreshes the other accounts.
    connect(viewModel.usage(), &UsageViewModel::isRefreshingUsageDataChanged, this, &WindowAccounts::handOverUsage);

    connect(
        viewModel.session(), &SessionViewModel::providerAuthChallengeChanged, this, &WindowAccounts::challengeChanged);
    connect(
        viewModel.session(), &SessionViewModel::providersNeedingAuthChanged, this, &WindowAccounts::challengeChanged);
    // The sheet's switch is offered by the selected model's provider.
    connect(viewModel.models(), &ModelsViewModel::selectedModelIDChanged, this, &WindowAccounts::challengeChanged);
    ProviderAuthChallengeViewModel *face = m_challenge.get();
    connect(face, &ProviderAuthChallengeViewModel::openLoginRequested, this,
        [this] { m_reauthentication->openProviderLoginInTerminal(); });
    connect(face, &ProviderAuthChallengeViewModel::dismissRequested, this, [this] { m_reauthentication->dismiss(); });
    connect(face, &ProviderAuthChallengeViewModel::alternativeRequested, this, [this] {
        if (const std::optional<ClaudeModelOption> option = alternativeModel())
            m_reauthentication->switchToAlternativeModel(*option);
    });
    connect(face, &ProviderAuthChallengeViewModel::modalSaveRequested, this, &WindowAccounts::saveModalCredentials);
    connect(face, &ProviderAuthChallengeViewModel::kimiConnectRequested, this, &WindowAccounts::connectKimiCode);
    challengeChanged();
}

void WindowAccounts::challengeChanged()
{
    const std::optional<ProviderAuthChallenge> challenge = providerAuthChallenge();
    const std::optional<QUuid> id = challenge ? std::optional(challenge->id) : std::nullopt;
    // A challenge replaced or ended elsewhere takes its poll with it.
    if (m_shownChallengeID && m_shownChallengeID != id)
        m_reauthentication->stopPolling();
    m_shownChallengeID = id;
    m_challenge->setChallenge(challenge);
    const std::optional<ClaudeModelOption> option = alternativeModel();
    m_challenge->setAlternativeLabel(option ? std::optional(option->label) : std::nullopt);
}

std::optional<ClaudeModelOption> WindowAccounts::alternativeModel() const
{
    const std::optional<ProviderAuthChallenge> challenge = providerAuthChallenge();
    if (!challenge)
        return std::nullopt;
    const PreferencesState &preferences = m_inputs.settings.state();
    return ProviderReauthentication::offeredAlternativeModel(preferences.availableModels.get(),
        m_inputs.session.state().providersNeedingAuth.get(), challenge->provider, preferences.selectedModelID.get());
}

void WindowAccounts::saveModalCredentials(const QString &tokenID, const QString &tokenSecret)
{
    m_inputs.providerSettings.saveKimiModalCredentials(tokenID, tokenSecret, credentialsSaved(AIProvider::KimiModal));
}

void WindowAccounts::connectKimiCode(const QString &key)
{
    m_inputs.providerSettings.connectKimiCode(key, credentialsSaved(AIProvider::Kimi));
}

std::function<void(std::optional<QString>)> WindowAccounts::credentialsSaved(AIProvider provider)
{
    return [self = QPointer<WindowAccounts>(this), provider](std::optional<QString> error) {
        if (!self || !self->m_challenge)
            return;
        self->m_challenge->finishSave(error.value_or(QString()));
        if (!error)
            self->m_reauthentication->handleSignedInAgain(provider);
    };
}

std::optional<ProviderAuthChallenge> WindowAccounts::providerAuthChallenge() const
{
    return m_inputs.session.state().providerAuthChallenge.get();
}

void WindowAccounts::setProviderAuthChallenge(const std::optional<ProviderAuthChallenge> &challenge)
{
    m_inputs.session.setProviderAuthChallenge(challenge);
}

void WindowAccounts::clearProviderNeedsAuth(AIProvider provider)
{
    m_inputs.auth.clearProviderNeedsAuth(provider);
}

void WindowAccounts::setStatusText(const QString &text)
{
    m_inputs.session.showStatus(text);
}

void WindowAccounts::setAuthStatusNote(const QString &text)
{
    m_inputs.session.setAuthStatusNote(text);
}

void WindowAccounts::selectModel(const QString &modelID)
{
    m_inputs.settings.chooseModel(modelID);
}

void WindowAccounts::verifyClaudeAuthentication()
{
    m_inputs.auth.verifyClaudeAuthentication();
}

void WindowAccounts::beginCodexConnectionCheck()
{
    m_inputs.auth.beginCodexConnectionCheck();
}

QString WindowAccounts::composerText() const
{
    return m_inputs.composer.state().text.get();
}

void WindowAccounts::setComposerText(const QString &text)
{
    m_inputs.composer.setComposerText(text);
}

void WindowAccounts::handOverUsage()
{
    const UsageState &usage = m_inputs.usage.state();
    if (!m_store || usage.isRefreshingUsageData.get())
        return;
    // Figures are filed only under the account they were read through: after a switch to an
    // account whose figures could not be read yet, the ones on show are still the previous
    // account's.
    const bool claudeOfActiveAccount
        = usage.claudeUsageAccountFolder == ProviderAccountEnvironment::shared().claudeConfigDirectory();
    const bool codexOfActiveAccount
        = usage.codexRateLimitsAccountFolder == ProviderAccountEnvironment::shared().codexHome();
    const std::optional<ClaudeSessionUsage> claude
        = claudeOfActiveAccount ? usage.claudeSessionUsage.get() : std::optional<ClaudeSessionUsage>();
    const std::optional<CodexRateLimitUsage> codex
        = codexOfActiveAccount ? usage.codexRateLimitUsage.get() : std::optional<CodexRateLimitUsage>();
    m_store->recordActiveUsage(claude ? std::optional(AccountUsageReadings::fromClaude(*claude)) : std::nullopt,
        claudeOfActiveAccount && usage.claudeUsageAuthRefused,
        codex ? std::optional(AccountUsageReadings::fromCodex(*codex)) : std::nullopt);
}
