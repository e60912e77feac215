#pragma once

#include "model/ai_provider.h"
#include "model/claude_auth_state.h"
#include "model/provider_auth_challenge.h"
#include "viewmodel/base/published.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

// Sign-in of the window: the Claude CLI's sign-in state, the connection of the other routes and the
// window's status line. Written only by Session.
struct SessionState {
    // What the window's gates show; `checking` until the first sign-in check has answered.
    Published<ClaudeAuthState> authState{ ClaudeAuth::Checking{} };
    // The window's one-line status.
    Published<QString> statusText{ QStringLiteral("Ready") };
    // The second line of the sign-in gate; empty when there is nothing to say.
    Published<QString> authStatusNote;
    // The session list is being reloaded.
    Published<bool> isRefreshing{ false };

    Published<bool> isKimiConnected{ false }; // a Kimi Code API key is stored
    Published<bool> isKimiModalConnected{ false }; // both Kimi K3 Modal credentials are stored
    Published<bool> isCodexConnected{ false }; // the Codex CLI is installed and signed in
    Published<QString> codexAuthModeDescription{ QStringLiteral("Not logged in") };
    Published<QString> codexConnectionDetail{ QStringLiteral("Checking Codex CLI and login\u2026") };

    // A pending request to sign a provider in again, and the providers that must be.
    Published<std::optional<ProviderAuthChallenge>> providerAuthChallenge;
    Published<QSet<AIProvider>> providersNeedingAuth;
    QHash<AIProvider, QString> lastProviderAuthDetailByProvider;

    // Start-up has run (it runs once).
    bool initialized = false;
    // The window holds its background one-shots until its shell's first frame (see Session).
    bool holdsOneShots = false;
};
