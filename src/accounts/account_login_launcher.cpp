#include "accounts/account_login_launcher.h"

#include "agents/claude/claude_auth.h"
#include "agents/codex/codex_auth.h"

std::expected<void, QString> TerminalAccountLogin::openLogin(
    AccountProvider provider, const std::optional<QString> &configDirectory)
{
    switch (provider) {
    case AccountProvider::Claude:
        if (const auto opened = ClaudeCLIService::openClaudeLoginInTerminal(configDirectory); !opened)
            return std::unexpected(userMessage(opened.error()));
        return {};
    case AccountProvider::Codex:
        if (const auto opened = CodexCLIService::openLoginInTerminal(configDirectory); !opened)
            return std::unexpected(userMessage(opened.error()));
        return {};
    }
    return std::unexpected(QStringLiteral("This account has no login to open."));
}
