#pragma once

#include "model/codex_rate_limit_usage.h"
#include "model/usage_snapshot.h"
#include "usage/claude_cost_statistics.h"
#include "usage/claude_session_usage.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// The small summary of an estimated-cost record that decides whether the dashboard changed: a new
// computation always carries a new `asOf`, a cached record the old one.
struct UsageDashboardEstimatedCostKey {
    QDateTime asOf;
    qint64 daysTracked = 0;
    double todayCostUSD = 0;
    double weekCostUSD = 0;
    double monthCostUSD = 0;
    double totalCostUSD = 0;
    qint64 totalTrackedTokens = 0;
    qsizetype dailyBucketCount = 0;
    qsizetype heatmapBucketCount = 0;
    qsizetype modelCostCount = 0;
    qsizetype entryCount = 0;

    static UsageDashboardEstimatedCostKey of(const ClaudeEstimatedCostUsage &usage);
    bool operator==(const UsageDashboardEstimatedCostKey &) const = default;
};

// What the usage dashboard is drawn from. Its equality is the dashboard's change check: the cost
// record itself (every entry of the history) is not compared, its key is.
struct UsageDashboardData {
    UsageSnapshot snapshot;
    std::optional<ClaudeSessionUsage> sessionUsage;
    std::optional<CodexRateLimitUsage> codexUsage;
    bool isCodexConnected = false;
    std::optional<QDateTime> usageLastUpdatedAt;
    std::optional<ClaudeEstimatedCostUsage> estimatedCostUsage;
    std::optional<UsageDashboardEstimatedCostKey> estimatedCostKey;
    bool hasLoadedUsageData = false;
    // A computation of the cost has ended: without a record then, the logs hold no usage.
    bool hasLoadedEstimatedCost = false;

    void setEstimatedCostUsage(const std::optional<ClaudeEstimatedCostUsage> &usage);
    bool operator==(const UsageDashboardData &other) const;
};

// An opaque sRGB colour, components 0 to 1.
struct UsageRgb {
    double red = 0;
    double green = 0;
    double blue = 0;
    bool operator==(const UsageRgb &) const = default;
};

// A colour as hue, saturation and brightness, components 0 to 1.
struct UsageHsv {
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
    bool operator==(const UsageHsv &) const = default;
};

// A figure with its caption and the colour of its dot: an overview or cost tile.
struct UsageStatTileItem {
    QString value;
    QString label;
    UsageRgb tint;
    bool operator==(const UsageStatTileItem &) const = default;
};

// One limit window of a provider panel; remainingFraction 0 is used up, 1 untouched.
struct ProviderUsageLimitItem {
    QString id;
    QString title;
    double remainingFraction = 1;
    QString resetText;
    bool operator==(const ProviderUsageLimitItem &) const = default;
};

// One provider's card of the Limits section.
struct ProviderUsagePanelItem {
    QString provider; // "codex", "claude"
    QString title;
    QString planLabel;
    QList<ProviderUsageLimitItem> limits;
    std::optional<QString> unavailableMessage;
    bool operator==(const ProviderUsagePanelItem &) const = default;
};

// The figures and texts of the usage dashboard: pure functions of its data and the time given.
namespace UsageDashboardFigures {

// "42%": the fraction clamped to 0...1, rounded half away from zero.
QString percentText(double fraction);
// "13% left" of a limit row's remaining fraction (clamped to 0...1).
QString remainingPercentText(double remainingFraction);
// "in 2d 5h", "in 3h 12m", "in 45m" for the whole seconds until a date (a past date reads in 0m).
QString resetCountdownText(qint64 secondsLeft);
QString resetCountdownText(const QDateTime &date, const QDateTime &now);
// "just now", "12s ago", "5m ago", "3h ago", "2d ago", else the date in the locale.
QString relativeTimeText(const QDateTime &date, const QDateTime &now, const QLocale &locale = QLocale());
// The title of a Codex window by its length in minutes: Weekly, 2-day, 5-hour, 45-minute.
QString codexWindowTitle(const std::optional<qint64> &minutes, qsizetype position);
// An estimated US-dollar amount in the locale's currency format with two fraction digits (USD when
// the locale has no currency); no conversion.
QString formatUsageCost(double amountUSD, const QLocale &locale = QLocale());

// Used fractions of Claude's two windows: the endpoint's percentages, else the token estimate
// against the limit of a plan that was read; nothing when the limits are not known (no usage was
// read, or the plan of an estimate was only guessed).
std::optional<double> claudeSessionUsedFraction(const UsageDashboardData &data);
std::optional<double> claudeWeeklyUsedFraction(const UsageDashboardData &data);
// The plan that was read, else "Unknown".
QString claudePlanText(const UsageDashboardData &data);

QList<UsageStatTileItem> overviewItems(const UsageDashboardData &data);
// Claude's two windows; none when their limits are not known (the panel says so).
QList<ProviderUsageLimitItem> claudeLimitItems(const UsageDashboardData &data, const QDateTime &now);
QList<ProviderUsageLimitItem> codexLimitItems(const UsageDashboardData &data, const QDateTime &now);
// The Codex panel, then the Claude panel. Without Codex figures the Codex plan reads "ChatGPT" while
// Codex is signed in and "Not signed in" otherwise.
QList<ProviderUsagePanelItem> providerPanels(const UsageDashboardData &data, const QDateTime &now);
QList<UsageStatTileItem> costSummaryItems(const UsageDashboardData &data, const QLocale &locale = QLocale());
QString headerSummaryText(const UsageDashboardData &data);
// What the token activity and the cost cards say in place of their figures: that they are being
// worked out, or (once a computation ended without a record) that the logs hold no usage.
QString tokenActivityStatusText(const UsageDashboardData &data);
QString costStatusText(const UsageDashboardData &data);
QStringList headerChipTexts(const UsageDashboardData &data, const QDateTime &now, const QLocale &locale = QLocale());

// "12,345" with the locale's grouping; "1.50K", "1.23M", "2.00B", "9.22T" above a thousand.
QString compactTokenCount(qint64 tokens, const QLocale &locale = QLocale());
// "1 day", "0 days", "12 days".
QString streakText(qint64 days);
// "Mar 5" and "Mar 5, 2026" in the locale.
QString monthDayText(const QDate &date, const QLocale &locale = QLocale());
QString monthDayYearText(const QDate &date, const QLocale &locale = QLocale());

// The bar colour at index i of n of a chart whose hue, saturation and brightness move from
// (h, s, b) by (dh, ds, db) from the first bar to the last.
UsageHsv barColor(qsizetype index, qsizetype count, double h, double s, double b, double dh, double ds, double db);

} // namespace UsageDashboardFigures
