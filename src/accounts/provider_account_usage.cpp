#include "accounts/provider_account_usage.h"

#include <algorithm>

using namespace Qt::StringLiterals;

std::optional<double> ProviderAccountUsage::minimumRemainingFraction() const
{
    if (windows.isEmpty())
        return std::nullopt;
    return std::ranges::min(windows, {}, &ProviderUsageWindow::remainingFraction).remainingFraction;
}

bool ProviderAccountUsage::isExhausted() const
{
    const std::optional<double> minimum = minimumRemainingFraction();
    return minimum && *minimum <= exhaustedFraction;
}

std::optional<QDateTime> ProviderAccountUsage::limitResetDate() const
{
    std::optional<QDateTime> latest;
    for (const ProviderUsageWindow &window : windows) {
        if (window.remainingFraction <= exhaustedFraction && window.resetsAt && (!latest || *window.resetsAt > *latest))
            latest = window.resetsAt;
    }
    return latest;
}

ProviderAccountUsage ProviderAccountUsage::limitReached(
    const std::optional<ProviderAccountUsage> &previous, const QDateTime &now)
{
    return { .windows = { ProviderUsageWindow{ .title = u"Limit"_s,
                 .durationMinutes = std::nullopt,
                 .remainingFraction = 0,
                 .resetsAt = std::nullopt,
                 .isEstimated = false } },
        .plan = previous ? previous->plan : std::nullopt,
        .fetchedAt = now };
}
