#include "accounts/account_login_launcher.h"

#include "agents/claude/claude_auth.h"
#include "agents/codex/codex_auth.h"

bool TerminalAccountLogin::openLogin(AccountProvider provider, const std::optional<QString> &configDirectory)
{
    switch (provider) {
    case AccountProvider::Claude:
        return ClaudeCLIService::openClaudeLoginInTerminal(configDirectory).has_value();
    case AccountProvider::Codex:
        return CodexCLIService::openLoginInTerminal(configDirectory).has_value();
    }
    return false;
}
