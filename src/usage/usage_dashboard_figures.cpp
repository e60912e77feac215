#include "usage/usage_dashboard_figures.h"

#include "platform/display_locale.h"

#include <QDate>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

qint64 roundHalfAway(double value)
{
    return qint64(std::round(value));
}

UsageRgb rgb(double r, double g, double b)
{
    return { r, g, b };
}

double clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// The cost record's figures are compared through their key alone.
bool sameCost(
    const std::optional<UsageDashboardEstimatedCostKey> &a, const std::optional<UsageDashboardEstimatedCostKey> &b)
{
    return a == b;
}

} // namespace

UsageDashboardEstimatedCostKey UsageDashboardEstimatedCostKey::of(const ClaudeEstimatedCostUsage &usage)
{
    return {
        .asOf = usage.asOf,
        .daysTracked = usage.daysTracked,
        .todayCostUSD = usage.todayCostUSD,
        .weekCostUSD = usage.weekCostUSD,
        .monthCostUSD = usage.monthCostUSD,
        .totalCostUSD = usage.totalCostUSD,
        .totalTrackedTokens = usage.totalTrackedTokens(),
        .dailyBucketCount = usage.dailyBuckets.size(),
        .heatmapBucketCount = usage.heatmapBuckets.size(),
        .modelCostCount = usage.modelCosts.size(),
        .entryCount = usage.entries.size(),
    };
}

void UsageDashboardData::setEstimatedCostUsage(const std::optional<ClaudeEstimatedCostUsage> &usage)
{
    estimatedCostUsage = usage;
    estimatedCostKey = usage ? std::optional(UsageDashboardEstimatedCostKey::of(*usage)) : std::nullopt;
}

bool UsageDashboardData::operator==(const UsageDashboardData &other) const
{
    return snapshot == other.snapshot && sessionUsage == other.sessionUsage && codexUsage == other.codexUsage
        && isCodexConnected == other.isCodexConnected && usageLastUpdatedAt == other.usageLastUpdatedAt
        && sameCost(estimatedCostKey, other.estimatedCostKey) && hasLoadedUsageData == other.hasLoadedUsageData
        && hasLoadedEstimatedCost == other.hasLoadedEstimatedCost;
}

namespace UsageDashboardFigures {

QString percentText(double fraction)
{
    const qint64 percent = fraction <= 0 ? 0 : roundHalfAway(std::min(fraction, 1.0) * 100);
    return QString::number(percent) + u'%';
}

QString remainingPercentText(double remainingFraction)
{
    return QString::number(roundHalfAway(clamp01(remainingFraction) * 100)) + u"% left"_s;
}

QString resetCountdownText(qint64 secondsLeft)
{
    const qint64 s = std::max<qint64>(0, secondsLeft);
    if (s >= 86400)
        return u"in %1d %2h"_s.arg(s / 86400).arg((s % 86400) / 3600);
    if (s < 3600)
        return u"in %1m"_s.arg((s % 3600) / 60);
    return u"in %1h %2m"_s.arg(s / 3600).arg((s % 3600) / 60);
}

QString resetCountdownText(const QDateTime &date, const QDateTime &now)
{
    return resetCountdownText(date.isValid() ? now.msecsTo(date) / 1000 : 0);
}

QString relativeTimeText(const QDateTime &date, const QDateTime &now, const QLocale &locale)
{
    const qint64 e = date.msecsTo(now) / 1000;
    if (e < 5)
        return u"just now"_s;
    if (e < 60)
        return u"%1s ago"_s.arg(e);
    if (e < 3600)
        return u"%1m ago"_s.arg(e / 60);
    if (e < 86400)
        return u"%1h ago"_s.arg(e / 3600);
    if (e < 604800)
        return u"%1d ago"_s.arg(e / 86400);
    const QDateTime local = date.toLocalTime();
    return locale.toString(local.date(), u"MMM d"_s) + u", "_s + locale.toString(local.time(), QLocale::ShortFormat);
}

QString codexWindowTitle(const std::optional<qint64> &minutes, qsizetype position)
{
    if (!minutes || *minutes <= 0)
        return position == 0 ? u"Primary limit"_s : u"Secondary limit"_s;
    const qint64 m = *minutes;
    if (m == 10080)
        return u"Weekly"_s;
    if (m % 1440 == 0)
        return u"%1-day"_s.arg(m / 1440);
    if (m % 60 == 0)
        return u"%1-hour"_s.arg(m / 60);
    return u"%1-minute"_s.arg(m);
}

QString formatUsageCost(double amountUSD, const QLocale &locale)
{
    // A locale without a currency (the POSIX one) shows US dollars as US English writes them: its own
    // currency format would put the sign after the amount.
    if (locale.currencySymbol(QLocale::CurrencyIsoCode).isEmpty())
        return DisplayLocale::forSession(QLocale::c()).toCurrencyString(amountUSD, u"$"_s, 2);
    return locale.toCurrencyString(amountUSD, locale.currencySymbol(QLocale::CurrencySymbol), 2);
}

std::optional<double> claudeSessionUsedFraction(const UsageDashboardData &data)
{
    if (!data.sessionUsage || !data.sessionUsage->hasKnownLimits())
        return std::nullopt;
    const ClaudeSessionUsage &usage = *data.sessionUsage;
    if (usage.sessionPercentUsed)
        return clamp01(double(*usage.sessionPercentUsed) / 100);
    if (usage.tokenLimit >= 1)
        return std::min(1.0, double(usage.currentTokens) / double(usage.tokenLimit));
    return 0;
}

std::optional<double> claudeWeeklyUsedFraction(const UsageDashboardData &data)
{
    if (!data.sessionUsage || !data.sessionUsage->hasKnownLimits())
        return std::nullopt;
    const ClaudeSessionUsage &usage = *data.sessionUsage;
    if (usage.weeklyPercentUsed)
        return clamp01(double(*usage.weeklyPercentUsed) / 100);
    if (usage.weeklyTokenBudget >= 1)
        return std::min(1.0, double(usage.weeklyTokens) / double(usage.weeklyTokenBudget));
    return 0;
}

QString claudePlanText(const UsageDashboardData &data)
{
    return data.sessionUsage && data.sessionUsage->isPlanKnown ? data.sessionUsage->planDisplayName : u"Unknown"_s;
}

QList<UsageStatTileItem> overviewItems(const UsageDashboardData &data)
{
    const std::optional<double> weekUsed = claudeWeeklyUsedFraction(data);
    return {
        { QString::number(data.snapshot.totalProjects), u"Projects"_s, rgb(0.40, 0.62, 1.0) },
        { QString::number(data.snapshot.totalSessions), u"Sessions"_s, rgb(0.45, 0.78, 1.0) },
        { QString::number(data.snapshot.messagesLast7Days), u"Msgs (7d)"_s, rgb(0.35, 0.66, 1.0) },
        { weekUsed ? percentText(*weekUsed) : u"—"_s, u"Week used"_s, rgb(0.55, 0.58, 1.0) },
    };
}

QList<ProviderUsageLimitItem> claudeLimitItems(const UsageDashboardData &data, const QDateTime &now)
{
    const std::optional<double> sessionUsed = claudeSessionUsedFraction(data);
    const std::optional<double> weeklyUsed = claudeWeeklyUsedFraction(data);
    if (!sessionUsed || !weeklyUsed)
        return {};
    const ClaudeSessionUsage &usage = *data.sessionUsage;
    return {
        { u"claude-session"_s, u"5-hour"_s, 1 - *sessionUsed,
            u"Resets "_s + resetCountdownText(usage.sessionEndTime, now) },
        { u"claude-weekly"_s, u"Weekly"_s, 1 - *weeklyUsed,
            usage.weeklyResetTime ? u"Resets "_s + resetCountdownText(*usage.weeklyResetTime, now)
                                  : u"Reset time unavailable"_s },
    };
}

QList<ProviderUsageLimitItem> codexLimitItems(const UsageDashboardData &data, const QDateTime &now)
{
    QList<ProviderUsageLimitItem> items;
    if (!data.codexUsage)
        return items;
    const QList<CodexRateLimitWindow> windows = data.codexUsage->windows();
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const CodexRateLimitWindow &window = windows[i];
        const double used = double(window.usedPercent) / 100;
        items.append({
            u"codex-%1"_s.arg(i),
            codexWindowTitle(window.windowDurationMinutes, i),
            used <= 0 ? 1.0 : 1 - std::min(used, 1.0),
            window.resetsAt ? u"Resets "_s + resetCountdownText(*window.resetsAt, now) : u"Reset time unavailable"_s,
        });
    }
    return items;
}

QList<ProviderUsagePanelItem> providerPanels(const UsageDashboardData &data, const QDateTime &now)
{
    ProviderUsagePanelItem codex{
        u"codex"_s,
        u"Codex"_s,
        data.codexUsage             ? data.codexUsage->planDisplayName
            : data.isCodexConnected ? u"ChatGPT"_s
                                    : u"Not signed in"_s,
        codexLimitItems(data, now),
        data.isCodexConnected ? u"Codex limits are unavailable with this CLI version."_s
                              : u"Connect Codex to see your limits."_s,
    };
    ProviderUsagePanelItem claude{
        u"claude"_s,
        u"Claude"_s,
        claudePlanText(data),
        claudeLimitItems(data, now),
        u"Claude usage limits are unknown for this sign-in."_s,
    };
    return { codex, claude };
}

QList<UsageStatTileItem> costSummaryItems(const UsageDashboardData &data, const QLocale &locale)
{
    if (!data.estimatedCostUsage)
        return {};
    const ClaudeEstimatedCostUsage &cost = *data.estimatedCostUsage;
    return {
        { formatUsageCost(cost.todayCostUSD, locale), u"Today"_s, rgb(0.35, 0.64, 1.0) },
        { formatUsageCost(cost.weekCostUSD, locale), u"This Week"_s, rgb(0.30, 0.76, 0.98) },
        { formatUsageCost(cost.monthCostUSD, locale), u"This Month"_s, rgb(0.50, 0.56, 0.96) },
        { formatUsageCost(cost.totalCostUSD, locale), u"All Tracked"_s, rgb(0.60, 0.68, 0.88) },
    };
}

QString headerSummaryText(const UsageDashboardData &data)
{
    return u"%1 active today · %2 sessions in 30 days"_s.arg(data.snapshot.activeToday)
        .arg(data.snapshot.sessionsLast30Days);
}

QString tokenActivityStatusText(const UsageDashboardData &data)
{
    if (data.estimatedCostUsage || !data.hasLoadedEstimatedCost)
        return u"Preparing token totals and the daily heatmap from your local Claude logs…"_s;
    return u"No Claude token logs were found yet, so the token heatmap is empty."_s;
}

QString costStatusText(const UsageDashboardData &data)
{
    if (data.estimatedCostUsage || !data.hasLoadedEstimatedCost)
        return u"Calculating model and daily cost estimates from your local Claude logs…"_s;
    return u"No Claude token logs were found yet, so there is no cost to estimate."_s;
}

QStringList headerChipTexts(const UsageDashboardData &data, const QDateTime &now, const QLocale &locale)
{
    return {
        data.usageLastUpdatedAt ? u"Updated "_s + relativeTimeText(*data.usageLastUpdatedAt, now, locale)
                                : u"Not updated yet"_s,
        u"Plan "_s + claudePlanText(data),
        u"Refresh on tab open"_s,
    };
}

QString compactTokenCount(qint64 tokens, const QLocale &locale)
{
    const double m = std::abs(double(tokens));
    const auto scaled = [&](double divisor, QChar suffix) {
        const double value = std::round(m / divisor * 100) / 100;
        return locale.toString(value, 'f', 2) + suffix;
    };
    QString text;
    if (m >= 1e12)
        text = scaled(1e12, u'T');
    else if (m >= 1e9)
        text = scaled(1e9, u'B');
    else if (m >= 1e6)
        text = scaled(1e6, u'M');
    else if (m >= 1e3)
        text = scaled(1e3, u'K');
    else
        text = locale.toString(qint64(m));
    return tokens < 0 ? u'-' + text : text;
}

QString streakText(qint64 days)
{
    return QString::number(days) + (days == 1 ? u" day"_s : u" days"_s);
}

QString monthDayText(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, u"MMM d"_s);
}

QString monthDayYearText(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, u"MMM d, yyyy"_s);
}

UsageHsv barColor(qsizetype index, qsizetype count, double h, double s, double b, double dh, double ds, double db)
{
    const double t = count < 2 ? 0.5 : double(index) / double(count - 1);
    return { h + dh * t, s + ds * t, b + db * t };
}

} // namespace UsageDashboardFigures
