#pragma once

#include "usage/claude_usage_entries.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

// One local day's estimated cost; identified by `date`.
struct ClaudeCostDayBucket {
    QDateTime date; // the local start of the day
    double amountUSD = 0;
    bool operator==(const ClaudeCostDayBucket &) const = default;
};

// One local day's tokens; identified by `date`.
struct ClaudeTokenDayBucket {
    QDateTime date; // the local start of the day
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;
    qint64 cacheCreationTokens = 0;
    qint64 cacheReadTokens = 0;
    qint64 totalTokens() const;
    bool operator==(const ClaudeTokenDayBucket &) const = default;
};

// The prices of a model, in US dollars per million tokens.
struct APICostRates {
    double inputPerMTok = 0;
    double outputPerMTok = 0;
    bool operator==(const APICostRates &) const = default;
};

// One model's estimated cost over all entries that had a cost; identified by `id`.
struct ClaudeModelCostBreakdown {
    QString id; // the model key: the model id lower-cased
    QString modelName;
    double amountUSD = 0;
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;
    qint64 cacheCreationTokens = 0;
    qint64 cacheReadTokens = 0;
    double inputRatePerMTok = 0;
    double outputRatePerMTok = 0;
    bool operator==(const ClaudeModelCostBreakdown &) const = default;
};

// A model's tokens; identified by `id`.
struct ClaudeModelTokenBreakdown {
    QString id;
    QString modelName;
    qint64 totalTokens = 0;
    bool operator==(const ClaudeModelTokenBreakdown &) const = default;
};

// What the local usage logs would have cost at the provider's API prices, with the token and
// activity figures the usage dashboard shows. Days and weeks are local (Monday to Sunday).
struct ClaudeEstimatedCostUsage {
    QDateTime asOf; // when the computation started
    qint64 daysTracked = 1; // from the oldest entry's day to today, both included
    double todayCostUSD = 0;
    double weekCostUSD = 0; // since local midnight 6 days ago
    double monthCostUSD = 0; // since local midnight 29 days ago
    double totalCostUSD = 0;
    qint64 totalInputTokens = 0;
    qint64 totalOutputTokens = 0;
    qint64 totalCacheCreationTokens = 0;
    qint64 totalCacheReadTokens = 0;
    QList<ClaudeCostDayBucket> dailyBuckets; // 34 days, 33 days ago to today, oldest first
    QList<ClaudeTokenDayBucket> heatmapBuckets; // Monday 52 weeks before this week's to this Sunday
    QList<ClaudeModelCostBreakdown> modelCosts; // most expensive first
    ClaudeUsageEntries entries; // everything the figures come from, in time order
    std::optional<ClaudeModelTokenBreakdown> topModelByTokens;
    std::optional<ClaudeModelTokenBreakdown> topModelLast30Days;
    qint64 longestUsageStreak = 0; // consecutive days with tokens, up to today
    qint64 currentUsageStreak = 0; // consecutive days with tokens ending today

    // The four totals summed, at most the 64-bit maximum.
    qint64 totalTrackedTokens() const;
};

namespace ClaudeCostStatistics {

// The published prices of a model family, by the first pattern the normalised id (trimmed,
// lower-cased, "_" as "-") contains; 3 / 15 for an unknown model or none.
APICostRates apiCostRates(const std::optional<QString> &model);

// "Claude " and the family and version the id names (ModelNames::claudeFamilyName): "Claude Opus
// 4.5"; an id that names no family as it is (trimmed), "Unknown model" for an empty or missing one.
QString modelDisplayName(const std::optional<QString> &model);

// The entry's cost in US dollars at the given rates: cache writes at 1.25 and cache reads at 0.1
// times the input price.
double entryCost(const ClaudeUsageEntries::Record &record, const APICostRates &rates);

// The Monday on or before the date.
QDate startOfWeek(QDate date);

// The statistics of the entries (sorted by time) as of `now`, in the given time zone; nothing when
// there are no entries.
std::optional<ClaudeEstimatedCostUsage> compute(
    const ClaudeUsageEntries &entries, const QDateTime &now, const QTimeZone &zone);

} // namespace ClaudeCostStatistics
