#include "accounts/provider_reauthentication.h"

#include "accounts/detail/account_logging.h"
#include "agents/cli/provider_account_environment.h"
#include "model/composer_text.h"
#include "platform/background_job.h"

using namespace Qt::StringLiterals;

bool PromptRestore::canRestore(const QString &prompt, const QString &composerText)
{
    return !ComposerText::messageText(prompt).isEmpty() && ComposerText::messageText(composerText).isEmpty();
}

ProviderReauthentication::ProviderReauthentication(
    Clock &clock, std::shared_ptr<ProviderSignIn> signIn, Window &window, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_signIn(std::move(signIn))
    , m_window(window)
{ }

QString ProviderReauthentication::loginOpenedNote(AIProvider provider)
{
    return u"Terminal opened. Finish the "_s + providerDisplayName(provider)
        + u" login there — Corvane picks it up on its own."_s;
}

QString ProviderReauthentication::loginNotLandedNote()
{
    return u"The login has not landed yet. Finish it in Terminal, then try again."_s;
}

std::optional<ClaudeModelOption> ProviderReauthentication::firstAlternativeModel(
    const QList<ClaudeModelOption> &availableModels, const QSet<AIProvider> &needingAuth, AIProvider excluded)
{
    for (const ClaudeModelOption &option : availableModels) {
        const AIProvider provider = providerForModelID(option.id);
        if (provider != excluded && !needingAuth.contains(provider))
            return option;
    }
    return std::nullopt;
}

std::optional<ClaudeModelOption> ProviderReauthentication::offeredAlternativeModel(
    const QList<ClaudeModelOption> &availableModels, const QSet<AIProvider> &needingAuth, AIProvider challenged,
    const QString &selectedModelID)
{
    if (providerForModelID(selectedModelID) != challenged)
        return std::nullopt;
    return firstAlternativeModel(availableModels, needingAuth, challenged);
}

void ProviderReauthentication::switchToAlternativeModel(const ClaudeModelOption &option)
{
    m_window.selectModel(option.id);
    dismiss();
    m_window.setStatusText(u"Switched to "_s + option.label);
}

void ProviderReauthentication::updateChallenge(const std::function<void(ProviderAuthChallenge &)> &change)
{
    std::optional<ProviderAuthChallenge> challenge = m_window.providerAuthChallenge();
    if (!challenge)
        return;
    change(*challenge);
    m_window.setProviderAuthChallenge(challenge);
}

void ProviderReauthentication::openProviderLoginInTerminal()
{
    const std::optional<ProviderAuthChallenge> challenge = m_window.providerAuthChallenge();
    if (!challenge || isKimi(challenge->provider))
        return;
    const AIProvider provider = challenge->provider;
    const std::optional<QString> folder = provider == AIProvider::Codex
        ? ProviderAccountEnvironment::shared().codexHome()
        : ProviderAccountEnvironment::shared().claudeConfigDirectory();
    stopPolling();
    const quint64 generation = m_generation;
    BackgroundJob::run(
        this, [signIn = m_signIn, provider, folder] { return signIn->openLogin(provider, folder); },
        [this, provider, generation, challengeID = challenge->id](const std::expected<void, QString> &opened) {
            if (generation != m_generation)
                return; // dismissed, or opened again, meanwhile
            const std::optional<ProviderAuthChallenge> current = m_window.providerAuthChallenge();
            const bool sameChallenge = current && current->id == challengeID;
            if (!opened) {
                qCWarning(lcProviderAccounts).noquote()
                    << "the" << providerDisplayName(provider) << "login could not be opened:" << opened.error();
                if (sameChallenge) {
                    updateChallenge([&](ProviderAuthChallenge &challenge) {
                        challenge.isAwaitingLogin = false;
                        challenge.statusNote.clear();
                        challenge.errorNote = opened.error();
                    });
                }
                return;
            }
            if (sameChallenge) {
                updateChallenge([&](ProviderAuthChallenge &challenge) {
                    challenge.isAwaitingLogin = true;
                    challenge.errorNote.clear();
                    challenge.statusNote = loginOpenedNote(provider);
                });
            }
            startPolling(provider);
        });
}

void ProviderReauthentication::startPolling(AIProvider provider)
{
    stopPolling();
    schedulePoll(provider, m_generation, 0);
}

void ProviderReauthentication::stopPolling()
{
    ++m_generation;
    m_pollTimer.cancel();
    m_checkRunning = false;
}

void ProviderReauthentication::schedulePoll(AIProvider provider, quint64 generation, int failedChecks)
{
    m_pollTimer = m_clock.singleShot(pollInterval, this, [this, provider, generation, failedChecks] {
        const std::optional<ProviderAuthChallenge> challenge = m_window.providerAuthChallenge();
        if (generation != m_generation || !challenge || challenge->provider != provider)
            return;
        m_checkRunning = true;
        BackgroundJob::run(
            this, [signIn = m_signIn, provider] { return signIn->isSignedIn(provider); },
            [this, provider, generation, failedChecks](bool signedIn) {
                if (generation != m_generation)
                    return;
                m_checkRunning = false;
                Q_EMIT pollChecked(provider, signedIn);
                if (signedIn) {
                    handleSignedInAgain(provider);
                    return;
                }
                if (failedChecks + 1 < pollAttempts) {
                    schedulePoll(provider, generation, failedChecks + 1);
                    return;
                }
                updateChallenge([](ProviderAuthChallenge &challenge) {
                    challenge.isAwaitingLogin = false;
                    challenge.statusNote.clear();
                    challenge.errorNote = loginNotLandedNote();
                });
            });
    });
}

void ProviderReauthentication::dismiss()
{
    stopPolling();
    if (m_window.providerAuthChallenge())
        m_window.setProviderAuthChallenge(std::nullopt);
}

void ProviderReauthentication::handleSignedInAgain(AIProvider provider)
{
    stopPolling();
    const std::optional<ProviderAuthChallenge> challenge = m_window.providerAuthChallenge();
    const bool ownChallenge = challenge && challenge->provider == provider;
    const QString prompt = ownChallenge ? challenge->pendingPrompt : QString();
    m_window.clearProviderNeedsAuth(provider);
    if (ownChallenge)
        m_window.setProviderAuthChallenge(std::nullopt);
    m_window.setAuthStatusNote(QString());
    m_window.setStatusText(providerDisplayName(provider) + u" is signed in again"_s);
    if (provider == AIProvider::Claude)
        m_window.verifyClaudeAuthentication();
    else if (provider == AIProvider::Codex)
        m_window.beginCodexConnectionCheck();
    restorePendingPromptAfterSignIn(prompt);
}

void ProviderReauthentication::restorePendingPromptAfterSignIn(const QString &prompt)
{
    if (!PromptRestore::canRestore(prompt, m_window.composerText()))
        return;
    m_window.setComposerText(prompt);
    m_window.setStatusText(u"Signed back in — your message is ready to send again"_s);
}
