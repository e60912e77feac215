#include "accounts/agent_account_usage_source.h"

#include "accounts/account_folders.h"
#include "agents/codex/codex_rate_limit_probe.h"
#include "model/provider_usage_summary.h"
#include "usage/claude_data_loader.h"

#include <QFuture>
#include <QMetaObject>
#include <QThread>

namespace AccountUsageReadings {

AccountUsageReading fromClaude(const ClaudeSessionUsage &usage)
{
    // Only the endpoint gives percentages; an estimate from the logs has none.
    return { ProviderUsage::claudeUsageWindows(usage), usage.planDisplayName, usage.sessionPercentUsed.has_value() };
}

AccountUsageReading fromCodex(const CodexRateLimitUsage &usage)
{
    return { ProviderUsage::codexUsageWindows(usage), usage.planDisplayName, true };
}

} // namespace AccountUsageReadings

AgentAccountUsageSource::AgentAccountUsageSource(ClaudeDataLoader *loader)
    : m_loader(loader)
{ }

ClaudeAccountUsage AgentAccountUsageSource::claudeUsage(const std::optional<QString> &configDirectory)
{
    const QPointer<ClaudeDataLoader> loader = m_loader;
    if (!loader)
        return {};
    // The request is made on the loader's thread, where its network lives; this worker waits for
    // the answer, which the endpoint's own time-out bounds.
    QFuture<ClaudeSessionUsageResult> answer;
    if (QThread::currentThread() == loader->thread()) {
        return {}; // never block the loader's own thread
    }
    QMetaObject::invokeMethod(
        loader.data(), [&] { answer = loader->sessionUsage(configDirectory); }, Qt::BlockingQueuedConnection);
    if (!answer.isValid())
        return {};
    answer.waitForFinished();
    if (answer.isCanceled() || answer.resultCount() == 0)
        return {};
    const ClaudeSessionUsageResult result = answer.result();
    if (!result.usage)
        return { std::nullopt, result.authRefused };
    return { AccountUsageReadings::fromClaude(*result.usage), false };
}

std::optional<AccountUsageReading> AgentAccountUsageSource::codexUsage(const std::optional<QString> &codexHome)
{
    // The primary account's figures come from the CLI's default folder: left to itself the probe
    // would read them through the active extra account's.
    const std::optional<CodexRateLimitUsage> usage = CodexCLIService::fetchRateLimits(
        codexHome.value_or(AccountFolders::defaultConfigDirectory(AccountProvider::Codex)));
    if (!usage)
        return std::nullopt;
    return AccountUsageReadings::fromCodex(*usage);
}
