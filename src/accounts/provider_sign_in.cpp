#include "accounts/provider_sign_in.h"

#include "agents/claude/claude_auth.h"
#include "agents/codex/codex_auth.h"

AgentCliSignIn::AgentCliSignIn(ClaudeCLIService::LocationContext context)
    : m_context(std::move(context))
{ }

std::expected<void, QString> AgentCliSignIn::openLogin(AIProvider provider, const std::optional<QString> &folder)
{
    switch (provider) {
    case AIProvider::Claude:
        if (auto opened = ClaudeCLIService::openClaudeLoginInTerminal(folder, m_context); !opened)
            return std::unexpected(userMessage(opened.error()));
        return {};
    case AIProvider::Codex:
        if (auto opened = CodexCLIService::openLoginInTerminal(folder, m_context); !opened)
            return std::unexpected(userMessage(opened.error()));
        return {};
    case AIProvider::Kimi:
    case AIProvider::KimiModal:
        break;
    }
    return std::unexpected(QStringLiteral("%1 has no login to open.").arg(providerDisplayName(provider)));
}

bool AgentCliSignIn::isSignedIn(AIProvider provider)
{
    switch (provider) {
    case AIProvider::Claude:
        return std::holds_alternative<ClaudeAuth::Authenticated>(
            ClaudeCLIService::checkClaudeAuthentication(m_context));
    case AIProvider::Codex:
        return std::holds_alternative<CodexCLIService::ConnectionStatus::Connected>(
            CodexCLIService::loginStatus(m_context).value);
    case AIProvider::Kimi:
    case AIProvider::KimiModal:
        break;
    }
    return false;
}
