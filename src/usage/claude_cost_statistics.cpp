#include "usage/claude_cost_statistics.h"

#include "model/model_names.h"
#include "usage/claude_model_table.h"
#include "usage/detail/saturating.h"

#include <QCollator>
#include <QHash>

#include <algorithm>
#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QString normalizedModelID(const std::optional<QString> &model)
{
    if (!model)
        return {};
    QString id = model->trimmed().toLower();
    id.replace(u'_', u'-');
    return id;
}

struct RateRow {
    std::initializer_list<QLatin1StringView> patterns;
    APICostRates rates;
};

// First match wins: "opus-4-5" must be caught before the "opus-4" of the older, dearer models.
const std::array<RateRow, 14> &rateRows()
{
    static const std::array<RateRow, 14> rows{ {
        { { "fable-5-2"_L1, "fable-5.2"_L1 }, { 8, 40 } },
        { { "fable-5"_L1 }, { 10, 50 } },
        { { "opus-5-5"_L1, "opus-5.5"_L1 }, { 4, 20 } },
        { { "opus-5"_L1, "opus-4-8"_L1, "opus-4.8"_L1, "opus-4-7"_L1, "opus-4.7"_L1, "opus-4-6"_L1, "opus-4.6"_L1,
              "opus-4-5"_L1, "opus-4.5"_L1 },
            { 5, 25 } },
        { { "opus-4-1"_L1, "opus-4.1"_L1, "opus-4-0"_L1, "opus-4"_L1 }, { 15, 75 } },
        { { "sonnet-5"_L1, "sonnet-4-6"_L1, "sonnet-4.6"_L1, "sonnet-4-5"_L1, "sonnet-4.5"_L1, "sonnet-4"_L1,
              "sonnet-3-7"_L1, "sonnet-3.7"_L1 },
            { 3, 15 } },
        { { "haiku-5-5"_L1, "haiku-5.5"_L1 }, { 0.1, 0.5 } },
        { { "haiku-4-5"_L1, "haiku-4.5"_L1 }, { 1, 5 } },
        { { "haiku-3-5"_L1, "haiku-3.5"_L1 }, { 0.8, 4 } },
        { { "haiku-3"_L1 }, { 0.25, 1.25 } },
        { { "opus-3"_L1 }, { 15, 75 } },
        { { "opus"_L1 }, { 5, 25 } },
        { { "fable"_L1 }, { 10, 50 } },
        { { "haiku"_L1 }, { 1, 5 } },
    } };
    return rows;
}

bool containsAny(const QString &id, std::initializer_list<QLatin1StringView> patterns)
{
    return std::ranges::any_of(patterns, [&](QLatin1StringView pattern) { return id.contains(pattern); });
}

using ModelInfo = ClaudeModelTable::Model;

struct CostAccumulator {
    bool present = false; // an entry with a cost has counted
    QString key;
    QString modelName;
    APICostRates rates;
    double amountUSD = 0;
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;
    qint64 cacheCreationTokens = 0;
    qint64 cacheReadTokens = 0;
};

struct TokenAccumulator {
    bool present = false; // an entry with tokens has counted
    QString key;
    QString modelName;
    qint64 totalTokens = 0;

    void add(const ModelInfo &info, qint64 tokens)
    {
        if (!present)
            *this = { true, info.key, info.name, 0 };
        totalTokens = saturatingAdd(totalTokens, tokens);
    }
};

// Ties of amounts or totals are ordered by name, ignoring letter case as the user's language does.
class NameOrder
{
public:
    NameOrder() { m_collator.setCaseSensitivity(Qt::CaseInsensitive); }
    bool less(const QString &a, const QString &b) const { return m_collator.compare(a, b) < 0; }

private:
    QCollator m_collator;
};

std::optional<ClaudeModelTokenBreakdown> topModel(const std::vector<TokenAccumulator> &totals, const NameOrder &order)
{
    QList<TokenAccumulator> sorted;
    for (const TokenAccumulator &total : totals) {
        if (total.present)
            sorted.append(total);
    }
    if (sorted.isEmpty())
        return std::nullopt;
    std::ranges::sort(sorted, [](const TokenAccumulator &a, const TokenAccumulator &b) { return a.key < b.key; });
    std::ranges::stable_sort(sorted, [&](const TokenAccumulator &a, const TokenAccumulator &b) {
        if (a.totalTokens != b.totalTokens)
            return a.totalTokens > b.totalTokens;
        return order.less(a.modelName, b.modelName);
    });
    return ClaudeModelTokenBreakdown{ sorted.first().key, sorted.first().modelName, sorted.first().totalTokens };
}

QDate validOr(QDate date, QDate fallback)
{
    return date.isValid() ? date : fallback;
}

} // namespace

qint64 ClaudeTokenDayBucket::totalTokens() const
{
    return saturatingAdd(saturatingAdd(inputTokens, outputTokens), saturatingAdd(cacheCreationTokens, cacheReadTokens));
}

qint64 ClaudeEstimatedCostUsage::totalTrackedTokens() const
{
    return saturatingAdd(saturatingAdd(totalInputTokens, totalOutputTokens),
        saturatingAdd(totalCacheCreationTokens, totalCacheReadTokens));
}

namespace ClaudeCostStatistics {

APICostRates apiCostRates(const std::optional<QString> &model)
{
    const QString id = normalizedModelID(model);
    for (const RateRow &row : rateRows()) {
        if (containsAny(id, row.patterns))
            return row.rates;
    }
    return { 3, 15 };
}

QString modelDisplayName(const std::optional<QString> &model)
{
    const QString trimmed = model ? model->trimmed() : QString();
    if (const std::optional<QString> family = ModelNames::claudeFamilyName(trimmed))
        return "Claude "_L1 + *family;
    return trimmed.isEmpty() ? u"Unknown model"_s : trimmed;
}

double entryCost(const ClaudeUsageEntries::Record &record, const APICostRates &rates)
{
    return (double(record.inputTokens) * rates.inputPerMTok + double(record.outputTokens) * rates.outputPerMTok
               + rates.inputPerMTok * 1.25 * double(record.cacheCreationTokens)
               + rates.inputPerMTok * 0.1 * double(record.cacheReadTokens))
        / 1'000'000;
}

QDate startOfWeek(QDate date)
{
    return date.addDays(-(date.dayOfWeek() - 1));
}

std::optional<ClaudeEstimatedCostUsage> compute(
    const ClaudeUsageEntries &entries, const QDateTime &now, const QTimeZone &zone)
{
    if (entries.isEmpty())
        return std::nullopt;

    const QDate today = now.toTimeZone(zone).date();
    const QDate monday = validOr(startOfWeek(today), today);
    const QDate heatmapFirst = validOr(monday.addDays(-52 * 7), today);
    const QDate heatmapLast = validOr(monday.addDays(6), today);
    const auto midnight = [&](QDate date) { return usageNanoseconds(date.startOfDay(zone)); };
    const qint64 todayNs = midnight(today);
    const qint64 sixDaysAgoNs = midnight(validOr(today.addDays(-6), today));
    const qint64 twentyNineDaysAgoNs = midnight(validOr(today.addDays(-29), today));
    const qint64 thirtyThreeDaysAgoNs = midnight(validOr(today.addDays(-33), today));

    // The start of every heatmap day and of the day after the last: entries come sorted, so each
    // finds its day by moving one index forward, without a time-zone conversion per entry.
    const qint64 heatmapDays = std::max<qint64>(0, heatmapFirst.daysTo(heatmapLast) + 1);
    std::vector<qint64> dayStarts;
    dayStarts.reserve(size_t(heatmapDays + 1));
    for (qint64 i = 0; i <= heatmapDays; ++i)
        dayStarts.push_back(midnight(heatmapFirst.addDays(i)));
    std::vector<ClaudeTokenDayBucket> dayTokens(static_cast<size_t>(heatmapDays));
    std::vector<double> dayCost(static_cast<size_t>(heatmapDays), 0.0);

    ClaudeEstimatedCostUsage usage;
    usage.asOf = now;
    usage.entries = entries;
    const ClaudeModelTable models(entries);
    std::vector<CostAccumulator> costs(size_t(models.keyCount()));
    std::vector<TokenAccumulator> allTime(size_t(models.keyCount()));
    std::vector<TokenAccumulator> lastThirtyDays(size_t(models.keyCount()));
    size_t day = 0; // the index of the entry's day while it lies in the heatmap
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ClaudeUsageEntries::Record &record = entries.record(i);
        const qint64 tokens = record.totalTokens();
        usage.totalInputTokens = saturatingAdd(usage.totalInputTokens, record.inputTokens);
        usage.totalOutputTokens = saturatingAdd(usage.totalOutputTokens, record.outputTokens);
        usage.totalCacheCreationTokens = saturatingAdd(usage.totalCacheCreationTokens, record.cacheCreationTokens);
        usage.totalCacheReadTokens = saturatingAdd(usage.totalCacheReadTokens, record.cacheReadTokens);
        const ModelInfo &info = models.of(entries.modelIndex(i));

        while (day < dayStarts.size() && record.timestampNs >= dayStarts[day])
            ++day;
        // `day` is now one past the day that holds the entry: 0 before the heatmap, past its end after.
        const bool inHeatmap = day > 0 && day < dayStarts.size();
        if (inHeatmap) {
            ClaudeTokenDayBucket &bucket = dayTokens[day - 1];
            bucket.inputTokens = saturatingAdd(bucket.inputTokens, record.inputTokens);
            bucket.outputTokens = saturatingAdd(bucket.outputTokens, record.outputTokens);
            bucket.cacheCreationTokens = saturatingAdd(bucket.cacheCreationTokens, record.cacheCreationTokens);
            bucket.cacheReadTokens = saturatingAdd(bucket.cacheReadTokens, record.cacheReadTokens);
        }

        if (tokens > 0) {
            allTime[size_t(info.keyIndex)].add(info, tokens);
            if (record.timestampNs >= twentyNineDaysAgoNs)
                lastThirtyDays[size_t(info.keyIndex)].add(info, tokens);
        }

        // Priced are the counts the model's sums take in: once a sum stops at the 64-bit maximum,
        // the cost stops with it, so that every cost is that of the counts shown beside it.
        CostAccumulator &accumulator = costs[size_t(info.keyIndex)];
        ClaudeUsageEntries::Record counted = record;
        const auto takenIn = [](qint64 sum, qint64 count) { return saturatingAdd(sum, count) - sum; };
        counted.inputTokens = takenIn(accumulator.inputTokens, record.inputTokens);
        counted.outputTokens = takenIn(accumulator.outputTokens, record.outputTokens);
        counted.cacheCreationTokens = takenIn(accumulator.cacheCreationTokens, record.cacheCreationTokens);
        counted.cacheReadTokens = takenIn(accumulator.cacheReadTokens, record.cacheReadTokens);
        const double cost = entryCost(counted, info.rates);
        if (!(cost > 0))
            continue;
        if (record.timestampNs >= todayNs)
            usage.todayCostUSD += cost;
        if (record.timestampNs >= sixDaysAgoNs)
            usage.weekCostUSD += cost;
        if (record.timestampNs >= twentyNineDaysAgoNs)
            usage.monthCostUSD += cost;
        if (inHeatmap && record.timestampNs >= thirtyThreeDaysAgoNs)
            dayCost[day - 1] += cost;
        if (!accumulator.present)
            accumulator = { true, info.key, info.name, info.rates };
        accumulator.amountUSD += cost;
        accumulator.inputTokens += counted.inputTokens;
        accumulator.outputTokens += counted.outputTokens;
        accumulator.cacheCreationTokens += counted.cacheCreationTokens;
        accumulator.cacheReadTokens += counted.cacheReadTokens;
        usage.totalCostUSD += cost;
    }

    const qint64 todayIndex = heatmapFirst.daysTo(today);
    for (qint64 offset = -33; offset <= 0; ++offset) {
        const QDate date = today.addDays(offset);
        if (!date.isValid())
            continue;
        const qint64 index = todayIndex + offset;
        const double amount = index >= 0 && index < heatmapDays ? dayCost[size_t(index)] : 0;
        usage.dailyBuckets.append({ date.startOfDay(zone), amount });
    }
    usage.heatmapBuckets.reserve(heatmapDays);
    for (qint64 i = 0; i < heatmapDays; ++i) {
        ClaudeTokenDayBucket bucket = dayTokens[size_t(i)];
        bucket.date = heatmapFirst.addDays(i).startOfDay(zone);
        usage.heatmapBuckets.append(bucket);
    }

    const NameOrder order;
    QList<CostAccumulator> sortedCosts;
    for (const CostAccumulator &cost : costs) {
        if (cost.present)
            sortedCosts.append(cost);
    }
    std::ranges::sort(sortedCosts, [](const CostAccumulator &a, const CostAccumulator &b) { return a.key < b.key; });
    std::ranges::stable_sort(sortedCosts, [&](const CostAccumulator &a, const CostAccumulator &b) {
        if (a.amountUSD != b.amountUSD)
            return a.amountUSD > b.amountUSD;
        return order.less(a.modelName, b.modelName);
    });
    for (const CostAccumulator &cost : sortedCosts)
        usage.modelCosts.append({ cost.key, cost.modelName, cost.amountUSD, cost.inputTokens, cost.outputTokens,
            cost.cacheCreationTokens, cost.cacheReadTokens, cost.rates.inputPerMTok, cost.rates.outputPerMTok });
    usage.topModelByTokens = topModel(allTime, order);
    usage.topModelLast30Days = topModel(lastThirtyDays, order);

    qint64 run = 0;
    for (qint64 i = 0; i <= std::min(todayIndex, heatmapDays - 1); ++i) {
        run = dayTokens[size_t(i)].totalTokens() > 0 ? run + 1 : 0;
        usage.longestUsageStreak = std::max(usage.longestUsageStreak, run);
    }
    usage.currentUsageStreak = run;

    const QDate oldest = usageDateTime(entries.record(0).timestampNs).toTimeZone(zone).date();
    usage.daysTracked = std::max<qint64>(1, oldest.daysTo(today) + 1);
    return usage;
}

} // namespace ClaudeCostStatistics
