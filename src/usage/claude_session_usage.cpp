#include "usage/claude_session_usage.h"

#include "json/json_access.h"
#include "platform/regular_file.h"
#include "usage/claude_session_blocks.h"
#include "usage/detail/saturating.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

ClaudePlanLimit withConfiguredLimit(const ClaudePlan &plan)
{
    return { plan, ClaudePlans::configuredTokenLimit(plan.type) };
}

} // namespace

namespace ClaudeSessionUsages {

ClaudeSessionUsage fromSnapshot(const ClaudeUsageEndpoint::Snapshot &snapshot, const QDateTime &now)
{
    ClaudeSessionUsage usage;
    usage.currentTokens = 0;
    usage.tokenLimit = 1;
    usage.sessionEndTime = snapshot.sessionResetTime.value_or(now.toUTC().addSecs(18'000));
    usage.weeklyResetTime = snapshot.weeklyResetTime;
    usage.planType = snapshot.plan.type;
    usage.planDisplayName = snapshot.plan.displayName;
    usage.weeklyTokens = 0;
    usage.weeklyTokenBudget = 1;
    usage.sessionPercentUsed = snapshot.sessionPercent;
    usage.weeklyPercentUsed = snapshot.weeklyPercent;
    usage.hasActiveSessionWindow = snapshot.hasActiveSessionWindow;
    return usage;
}

std::optional<ClaudeSessionUsage> localEstimate(
    const ClaudeUsageEntries &entries, const QDateTime &now, const std::optional<ClaudePlanLimit> &configuredPlan)
{
    if (entries.isEmpty())
        return std::nullopt;
    const qint64 nowNs = usageNanoseconds(now);
    const qint64 weekStartNs = nowNs - weekSeconds * 1'000'000'000;

    const QList<ClaudeSessionBlock> blocks = ClaudeSessionBlocks::build(entries);
    std::optional<qint64> peak;
    for (const ClaudeSessionBlock &block : blocks)
        peak = std::max(peak.value_or(block.costWeightedTokens), block.costWeightedTokens);
    const ClaudePlanLimit plan = configuredPlan ? *configuredPlan : ClaudePlans::fromPeak(peak);

    ClaudeSessionUsage usage;
    usage.tokenLimit = plan.tokenLimit;
    usage.planType = plan.plan.type;
    usage.planDisplayName = plan.plan.displayName;
    usage.sessionEndTime = now.toUTC().addSecs(18'000);
    for (auto block = blocks.crbegin(); block != blocks.crend(); ++block) {
        if (block->endTimeNs > nowNs) {
            usage.currentTokens = block->costWeightedTokens;
            usage.sessionEndTime = usageDateTime(block->endTimeNs);
            break;
        }
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto &record = entries.record(i);
        if (record.timestampNs >= weekStartNs)
            usage.weeklyTokens = saturatingAdd(usage.weeklyTokens, ClaudeSessionBlocks::costWeightedTokens(record));
    }
    usage.weeklyTokenBudget = std::max<qint64>(1, saturatingMultiply(usage.tokenLimit, 10));
    usage.hasActiveSessionWindow = true;
    usage.isPlanKnown = configuredPlan.has_value();
    return usage;
}

std::optional<ClaudePlanLimit> configuredPlan(const std::optional<QString> &configDirectory)
{
    // The default configuration keeps the file in the application's CLAUDE_CONFIG_DIR when one is
    // set, as the CLI does, else in the home folder.
    const QString configured = qEnvironmentVariable("CLAUDE_CONFIG_DIR");
    const QString folder = configDirectory ? *configDirectory
        : configured.trimmed().isEmpty()   ? QDir::homePath()
                                           : configured;
    QFile file;
    if (!RegularFile::openForReading(file, folder + u"/.claude.json"_s))
        return std::nullopt;
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return configuredPlanFromJson(content);
}

std::optional<ClaudePlanLimit> configuredPlanFromJson(QByteArrayView fileContent)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(fileContent.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject top = document.object();

    const QJsonValue oauth = top.value("claudeAiOauth"_L1);
    if (oauth.isObject()) {
        const QJsonObject fields = oauth.toObject();
        if (const auto subscription = JsonAccess::string(fields, "subscriptionType"_L1))
            return withConfiguredLimit(
                ClaudePlans::fromSubscription(subscription, JsonAccess::string(fields, "rateLimitTier"_L1)));
    }

    const QJsonValue account = top.value("oauthAccount"_L1);
    if (!account.isObject())
        return std::nullopt;
    const QJsonObject fields = account.toObject();
    std::optional<QString> tier = JsonAccess::string(fields, "userRateLimitTier"_L1);
    if (!tier)
        tier = JsonAccess::string(fields, "organizationRateLimitTier"_L1);
    const ClaudePlan tierPlan = ClaudePlans::fromSubscription(std::nullopt, tier);
    if (tierPlan.type == ClaudePlanType::Max5)
        return ClaudePlanLimit{ tierPlan, 88'000 };
    if (tierPlan.type == ClaudePlanType::Max20)
        return ClaudePlanLimit{ tierPlan, 220'000 };
    if (const auto subscription = JsonAccess::string(fields, "subscriptionType"_L1))
        return withConfiguredLimit(ClaudePlans::fromSubscription(subscription, tier));
    if (const auto billing = JsonAccess::string(fields, "billingType"_L1)) {
        const QString lowered = billing->toLower();
        if (lowered == "stripe_subscription"_L1 || lowered == "apple_subscription"_L1
            || lowered == "google_play_subscription"_L1)
            return ClaudePlanLimit{ { ClaudePlanType::Pro, u"Pro"_s }, 19'000 };
    }
    return std::nullopt;
}

} // namespace ClaudeSessionUsages
