#pragma once

#include "accounts/account_usage_source.h"
#include "agents/codex/codex_rate_limit_usage.h"
#include "usage/claude_session_usage.h"

#include <QPointer>

class ClaudeDataLoader;

// The usage readings the account store files, made from what the usage engine and the Codex probe
// answer: the windows the usage views show, the plan's display name, and whether the figures were
// measured by the provider (an estimate from the local logs is not).
namespace AccountUsageReadings {
AccountUsageReading fromClaude(const ClaudeSessionUsage &usage);
AccountUsageReading fromCodex(const CodexRateLimitUsage &usage);
} // namespace AccountUsageReadings

// The store's usage of any account, read through the account's own configuration folder: Claude
// from the usage endpoint through the window's usage loader (its cache and its one-minute spacing
// of requests per account), Codex from the CLI's rate limits. The loader lives on the GUI thread;
// a call made after it is gone answers nothing.
class AgentAccountUsageSource final : public AccountUsageSource
{
public:
    explicit AgentAccountUsageSource(ClaudeDataLoader *loader);

    ClaudeAccountUsage claudeUsage(const std::optional<QString> &configDirectory) override;
    std::optional<AccountUsageReading> codexUsage(const std::optional<QString> &codexHome) override;

private:
    QPointer<ClaudeDataLoader> m_loader;
};
