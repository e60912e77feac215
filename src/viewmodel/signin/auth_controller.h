#pragma once

#include "agents/claude/claude_auth.h"
#include "agents/claude/claude_model_probe.h"
#include "model/ai_provider.h"
#include "model/claude_model_option.h"
#include "model/provider_auth_challenge.h"
#include "viewmodel/base/task_handle.h"
#include "viewmodel/services/services.h"

#include <QList>
#include <QObject>

#include <functional>

class Messages;
class Session;
class Settings;
class Threads;
class Conversation;
class Usage;

// The window's sign-in state and the models it may offer: the Claude CLI's sign-in check (which
// moves the window from its start-up stage to the sign-in gate or the shell), the Claude login
// opened in a terminal with the poll that waits for it, the Codex connection check, the marks of
// providers that must sign in again, the reset after signing out, and the merged model list with
// the selection kept inside it.
//
// CLI checks run on worker threads; their results come back to the GUI thread while the window
// lives (the window object is the guard).
class AuthController
{
public:
    AuthController(Usage &usage, const Conversation &conversation, Messages &messages, Session &session,
        const Services &services, Threads &threads, Settings &settings, QObject *window);

    // The interactive check: shows "Checking Claude authentication...", keeps a signed-in window's
    // shell on screen meanwhile, then applies the answer.
    void checkClaudeAuthentication();
    // The quiet re-check after an account change: never lowers the state, never writes the status.
    void verifyClaudeAuthentication();
    // Opens the Claude login in a terminal and polls every 2 s (at most 120 times) for it.
    void openClaudeLogin();

    // Signs the Claude CLI out in the background. Success leaves the window signed out (the sign-in
    // gate shows); a failure is reported in the status line. `finished` runs either way.
    void logoutClaude(std::function<void()> finished);
    // Opens the Codex login in a terminal and polls every 2 s (at most 120 times) until the CLI
    // is signed in; a terminal that cannot be opened is reported in the Codex detail and the status.
    void startCodexTerminalLogin();

    // The window became active: a sign-in made meanwhile outside the application (a `codex login`
    // or a Claude login in a terminal, a provider set up in Codex's configuration) is read again
    // for each agent that is not signed in, quietly; at most once per activationRecheckInterval.
    void recheckSignInsOnActivation();
    static constexpr std::chrono::seconds activationRecheckInterval{ 3 };

    // Shows that the Codex check runs and starts it; the Claude check follows when asked for.
    void beginCodexConnectionCheck(bool thenCheckClaude);
    void applyCodexConnectionStatus(const CodexConnection::Status &status, const QList<ClaudeModelOption> &models);

    // Rediscovers the Claude models in the background and applies them. A discovery that could not
    // reach the API changes nothing (the list and the choice stay) and is tried again after
    // modelRefreshRetryDelay.
    void refreshModelLists();
    void applyModelRefresh(const QList<ClaudeModelOption> &models, const std::optional<QString> &failureText);
    void applyModelDiscovery(const ClaudeCLIService::ModelDiscoveryResult &discovered);
    // Moves the selection off a provider that lost its sign-in, to the first other usable model.
    void selectFirstAlternativeModel(AIProvider provider);

    void markProviderNeedsAuth(AIProvider provider);
    void clearProviderNeedsAuth(AIProvider provider);
    void dismissProviderAuthChallenge();
    // The detail shown for a provider that must sign in again: the last one reported for it, else
    // nothing for the Kimi routes, the sign-in note for Claude and the connection detail for Codex.
    QString providerAuthDetail(AIProvider provider) const;
    // Marks the provider and shows its challenge; a challenge of the same provider on screen stays
    // and only takes the pending prompt when it had none.
    void presentProviderAuthChallenge(
        AIProvider provider, ProviderAuthChallenge::Origin origin, const QString &detail, const QString &pendingPrompt);
    // The poll that waits for the Claude login opened in a terminal is under way.
    bool isPollingLogin() const { return bool(m_loginPollingTask); }
    // Stops every poll that waits for a login (the window goes away).
    void cancelPolls();
    // Back to an empty, signed-out conversation state.
    void resetConversationStateAfterSignOut();

    static constexpr std::chrono::seconds modelRefreshRetryDelay{ 120 };
    static constexpr int claudeLoginPollLimit = 120;
    static constexpr std::chrono::seconds claudeLoginPollInterval{ 2 };

private:
    void applyClaudeAuthentication(const ClaudeCLIService::AuthCheckResult &result, bool wasSignedIn);
    void pollClaudeLogin(TaskHandle task, int failedChecks);
    void pollCodexLogin(TaskHandle task, int failedChecks);
    // The route a window without Claude falls back to, for the status line.
    QString fallbackRouteName() const;
    bool hasFallbackRoute() const;

    Usage &m_usage;
    const Conversation &m_conversation;
    Messages &m_messages;
    Session &m_session;
    const Services &m_services;
    Threads &m_threads;
    Settings &m_settings;
    QObject *m_window;
    TaskHandle m_loginPollingTask; // the poll after the Claude login opened in a terminal
    TaskHandle m_providerAuthPollingTask; // the poll of a challenge's login
    TaskHandle m_codexLoginPollingTask; // the poll after the Codex login opened in a terminal
    TaskHandle m_modelRefreshRetryTask; // the discovery again after one that reached no API
    std::optional<std::chrono::milliseconds> m_lastActivationRecheck; // monotonic
};
