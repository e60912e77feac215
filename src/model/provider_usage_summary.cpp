#include "model/provider_usage_summary.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// 1 − used, within 0...1; a result that is not a number counts as nothing left.
double remainingAfter(double used)
{
    const double remaining = std::clamp(1.0 - used, 0.0, 1.0);
    return std::isfinite(remaining) ? remaining : 0.0;
}

double reportedShare(qint64 percent)
{
    const double share = double(percent) / 100.0;
    return share > 0 ? std::min(share, 1.0) : 0.0;
}

QString codexWindowTitle(const std::optional<qint64> &minutes, qsizetype position)
{
    if (!minutes || *minutes < 1)
        return position == 0 ? u"Primary"_s : u"Secondary"_s;
    if (*minutes == 10'080)
        return u"Weekly"_s;
    if (*minutes % 1440 == 0)
        return QString::number(*minutes / 1440) + u"-day"_s;
    if (*minutes % 60 == 0)
        return QString::number(*minutes / 60) + u"-hour"_s;
    return QString::number(*minutes) + u"-minute"_s;
}

} // namespace

QString ProviderUsageRing::providerName() const
{
    return rawValue(provider);
}

QString ProviderUsageRing::label() const
{
    return providerDisplayName(provider);
}

QVariantList ProviderUsageRing::windowList() const
{
    QVariantList list;
    for (const ProviderUsageWindow &window : windows)
        list.append(QVariant::fromValue(window));
    return list;
}

double ProviderUsageRing::lowestRemainingFraction() const
{
    const auto lowest = ProviderUsage::lowestRemainingWindow(windows);
    return lowest ? lowest->remainingFraction : 0.0;
}

QString ProviderUsageRing::lowestPercentLeftText() const
{
    const auto lowest = ProviderUsage::lowestRemainingWindow(windows);
    return lowest ? lowest->percentLeftText() : QString();
}

QList<ProviderUsageRing> ProviderUsageSummary::visibleRings() const
{
    QList<ProviderUsageRing> rings;
    for (const ProviderUsageRing &ring : { claude, codex }) {
        if (ring.isVisible())
            rings.append(ring);
    }
    return rings;
}

QVariantList ProviderUsageSummary::visibleRingList() const
{
    QVariantList list;
    const QList<ProviderUsageRing> rings = visibleRings();
    for (const ProviderUsageRing &ring : rings)
        list.append(QVariant::fromValue(ring));
    return list;
}

QString ProviderUsageSummary::statusText() const
{
    const QList<ProviderUsageRing> rings = visibleRings();
    if (rings.isEmpty())
        return u"Limits unavailable"_s;
    if (std::ranges::none_of(rings, &ProviderUsageRing::hasWindows))
        return u"Loading\u2026"_s;
    if (rings.size() == 1) {
        const ProviderUsageWindow lowest = *ProviderUsage::lowestRemainingWindow(rings.first().windows);
        return rings.first().label() + u' ' + lowest.percentLeftText() + u" left \u00b7 "_s + lowest.title;
    }
    QStringList parts;
    for (const ProviderUsageRing &ring : rings) {
        const auto lowest = ProviderUsage::lowestRemainingWindow(ring.windows);
        parts.append(ring.label() + (lowest ? u' ' + lowest->percentLeftText() : u" \u2026"_s));
    }
    return parts.join(u" \u00b7 "_s) + u" left"_s;
}

namespace ProviderUsage {

QList<ProviderUsageWindow> claudeUsageWindows(const std::optional<ClaudeSessionUsage> &usage)
{
    if (!usage || !usage->hasKnownLimits())
        return {};
    double sessionUsed = 0;
    if (usage->sessionPercentUsed)
        sessionUsed = reportedShare(*usage->sessionPercentUsed);
    else if (usage->tokenLimit >= 1)
        sessionUsed = std::min(double(usage->currentTokens) / double(usage->tokenLimit), 1.0);
    QList<ProviderUsageWindow> windows{ {
        u"5-hour"_s,
        300,
        remainingAfter(sessionUsed),
        usage->hasActiveSessionWindow ? std::optional(usage->sessionEndTime) : std::nullopt,
        !usage->sessionPercentUsed.has_value(),
    } };

    double weeklyUsed = 0;
    if (usage->weeklyPercentUsed)
        weeklyUsed = reportedShare(*usage->weeklyPercentUsed);
    else if (usage->weeklyTokenBudget < 1)
        return windows;
    else
        weeklyUsed = std::min(double(usage->weeklyTokens) / double(usage->weeklyTokenBudget), 1.0);
    windows.append({ u"Weekly"_s, 10'080, remainingAfter(weeklyUsed), usage->weeklyResetTime,
        !usage->weeklyPercentUsed.has_value() });
    return windows;
}

QList<ProviderUsageWindow> codexUsageWindows(const std::optional<CodexRateLimitUsage> &usage)
{
    if (!usage)
        return {};
    QList<CodexRateLimitWindow> present;
    for (const auto &window : { usage->primary, usage->secondary }) {
        if (window)
            present.append(*window);
    }
    QList<ProviderUsageWindow> windows;
    for (qsizetype i = 0; i < present.size(); ++i) {
        const CodexRateLimitWindow &window = present[i];
        const double used = double(window.usedPercent) / 100.0;
        const double remaining = used > 0 ? remainingAfter(std::min(used, 1.0)) : 1.0;
        windows.append({ codexWindowTitle(window.windowDurationMinutes, i), window.windowDurationMinutes, remaining,
            window.resetsAt, false });
    }
    std::ranges::stable_sort(windows, [](const ProviderUsageWindow &a, const ProviderUsageWindow &b) {
        return a.durationMinutes.value_or(std::numeric_limits<qint64>::max())
            < b.durationMinutes.value_or(std::numeric_limits<qint64>::max());
    });
    return windows;
}

ProviderUsageSummary makeSummary(const ProviderUsageInputs &inputs)
{
    ProviderUsageSummary summary;
    summary.claude.windows = claudeUsageWindows(inputs.claudeSessionUsage);
    summary.claude.isLoading = summary.claude.windows.isEmpty()
        && (inputs.isAwaitingUsageTokenRefresh || !inputs.hasLoadedUsageData || inputs.isRefreshingUsageData);
    summary.codex.windows = codexUsageWindows(inputs.codexRateLimitUsage);
    summary.codex.isLoading
        = summary.codex.windows.isEmpty() && (!inputs.hasLoadedUsageData || inputs.isRefreshingUsageData);
    return summary;
}

std::optional<ProviderUsageWindow> lowestRemainingWindow(const QList<ProviderUsageWindow> &windows)
{
    std::optional<ProviderUsageWindow> lowest;
    for (const ProviderUsageWindow &window : windows) {
        if (!lowest || window.remainingFraction < lowest->remainingFraction)
            lowest = window;
    }
    return lowest;
}

} // namespace ProviderUsage
