#include "accounts/account_fallback.h"

namespace AccountFallback {

double fallbackScore(const std::optional<ProviderAccountUsage> &usage)
{
    if (!usage)
        return -1.0;
    return usage->minimumRemainingFraction().value_or(-1.0);
}

std::optional<ProviderAccount> pickFallbackAccount(
    const QList<ProviderAccount> &accounts, const QString &currentID, const Knowledge &knowledge)
{
    std::optional<ProviderAccount> best;
    double bestScore = 0;
    for (const ProviderAccount &account : accounts) {
        if (account.id == currentID || knowledge.signedOutAccountIDs.contains(account.id)
            || !knowledge.identities.contains(account.id))
            continue;
        const auto usage = knowledge.usage.find(account.id);
        const std::optional<ProviderAccountUsage> known
            = usage == knowledge.usage.end() ? std::nullopt : std::optional(*usage);
        if (known && known->isExhausted())
            continue;
        const double score = fallbackScore(known);
        if (!best || score > bestScore) {
            best = account;
            bestScore = score;
        }
    }
    return best;
}

} // namespace AccountFallback
