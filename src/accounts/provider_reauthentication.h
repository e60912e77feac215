#pragma once

#include "accounts/provider_sign_in.h"
#include "model/ai_provider.h"
#include "model/claude_model_option.h"
#include "model/provider_auth_challenge.h"
#include "platform/clock.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// The way back in for a provider whose login expired during work: the window's open challenge
// offers the provider's login (or a model of another provider), polls until the new login lands,
// then ends the challenge and puts the message that failed to send back into an empty composer.
//
// The window owns the challenge and the state around it; this class holds only the poll and the
// rules, and reaches the window through its Window interface. GUI thread only; the login and the
// checks run on threads of their own, and their answers are dropped once this object is gone.
class ProviderReauthentication : public QObject
{
    Q_OBJECT
public:
    // What the window gives: its challenge and the operations the rules call.
    class Window
    {
    public:
        virtual ~Window() = default;

        virtual std::optional<ProviderAuthChallenge> providerAuthChallenge() const = 0;
        virtual void setProviderAuthChallenge(const std::optional<ProviderAuthChallenge> &challenge) = 0;
        virtual void clearProviderNeedsAuth(AIProvider provider) = 0;
        virtual void setStatusText(const QString &text) = 0;
        virtual void setAuthStatusNote(const QString &text) = 0;
        // The composer's model, with everything a change of model does.
        virtual void selectModel(const QString &modelID) = 0;
        // The quiet Claude check after a sign-in, and the Codex connection check without it.
        virtual void verifyClaudeAuthentication() = 0;
        virtual void beginCodexConnectionCheck() = 0;
        virtual QString composerText() const = 0;
        virtual void setComposerText(const QString &text) = 0;
    };

    static constexpr std::chrono::milliseconds pollInterval{ 2000 };
    static constexpr int pollAttempts = 150;

    ProviderReauthentication(
        Clock &clock, std::shared_ptr<ProviderSignIn> signIn, Window &window, QObject *parent = nullptr);

    // The first of the available models (in order) whose provider is neither `excluded` nor marked
    // as needing a sign-in.
    static std::optional<ClaudeModelOption> firstAlternativeModel(
        const QList<ClaudeModelOption> &availableModels, const QSet<AIProvider> &needingAuth, AIProvider excluded);
    // What the sheet offers in place of signing in: the first alternative model, and only while the
    // selected model is the challenged provider's (a Codex challenge raised while a Claude model is
    // selected has nothing to move away from).
    static std::optional<ClaudeModelOption> offeredAlternativeModel(const QList<ClaudeModelOption> &availableModels,
        const QSet<AIProvider> &needingAuth, AIProvider challenged, const QString &selectedModelID);
    // The sheet's switch: selects the model, ends the challenge, says so in the status line.
    void switchToAlternativeModel(const ClaudeModelOption &option);

    // Opens the challenged provider's login and starts the poll; the challenge shows the note or the
    // error. Nothing for the Kimi routes, whose sheet takes their credentials instead.
    void openProviderLoginInTerminal();
    // Checks every 2 s, at most 150 times, whether the provider is signed in again.
    void startPolling(AIProvider provider);
    void stopPolling();
    bool isPolling() const { return m_pollTimer.isActive() || m_checkRunning; }
    // Ends the challenge and its poll (the sheet's "Not now").
    void dismiss();
    // The provider is usable again (the poll saw its login, or the sheet stored its credentials):
    // ends its challenge, re-checks the connection and brings back the message that failed.
    void handleSignedInAgain(AIProvider provider);
    // Puts the prompt into the composer unless it is empty or the user has typed something since.
    void restorePendingPromptAfterSignIn(const QString &prompt);

    // "Terminal opened. Finish the <name> login there — Corvane picks it up on its own."
    static QString loginOpenedNote(AIProvider provider);
    static QString loginNotLandedNote();

Q_SIGNALS:
    // A check of the poll has answered (for tests and the log).
    void pollChecked(AIProvider provider, bool signedIn);

private:
    void schedulePoll(AIProvider provider, quint64 generation, int failedChecks);
    void updateChallenge(const std::function<void(ProviderAuthChallenge &)> &change);

    Clock &m_clock;
    std::shared_ptr<ProviderSignIn> m_signIn;
    Window &m_window;
    TimerHandle m_pollTimer;
    bool m_checkRunning = false;
    // Each poll and each login opening gets a new generation; an answer of an older one is dropped.
    quint64 m_generation = 0;
};

// Whether a message that failed can go back into the composer: it holds something besides skill
// tokens and white space, and the composer holds nothing of the kind (typed text is never
// overwritten).
namespace PromptRestore {
bool canRestore(const QString &prompt, const QString &composerText);
} // namespace PromptRestore
