#pragma once

#include "agents/claude/claude_cli_location.h"
#include "model/ai_provider.h"

#include <QString>

#include <expected>
#include <optional>

// A provider's own login, opened where the user finishes it (a terminal window), and the check
// whether it has landed. Called on worker threads; each call blocks while its CLI runs.
class ProviderSignIn
{
public:
    virtual ~ProviderSignIn() = default;

    // Opens the CLI's login for the configuration folder (none: the CLI's default). The error is a
    // sentence for the user. The Kimi routes have no such login.
    virtual std::expected<void, QString> openLogin(AIProvider provider, const std::optional<QString> &folder) = 0;
    // Whether the provider's CLI counts as signed in now; never for the Kimi routes.
    virtual bool isSignedIn(AIProvider provider) = 0;
};

// The real ones: `claude auth login` or `codex login` in the user's terminal emulator (found in the
// context's environment), `claude auth status` and `codex login status`.
class AgentCliSignIn final : public ProviderSignIn
{
public:
    explicit AgentCliSignIn(ClaudeCLIService::LocationContext context = ClaudeCLIService::LocationContext::current());

    std::expected<void, QString> openLogin(AIProvider provider, const std::optional<QString> &folder) override;
    bool isSignedIn(AIProvider provider) override;

private:
    ClaudeCLIService::LocationContext m_context;
};
