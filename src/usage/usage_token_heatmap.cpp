#include "usage/usage_token_heatmap.h"

#include "usage/claude_model_table.h"
#include "usage/detail/saturating.h"
#include "usage/usage_dashboard_figures.h"
#include "usage/usage_token_terrain.h"

#include <QCollator>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QCollator caseInsensitiveCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

qint64 dayTotal(const ClaudeTokenDayBucket &bucket)
{
    return bucket.totalTokens();
}

// Adds a record's four counts to a day's, each sum stopping at the 64-bit maximum.
void addCounts(ClaudeTokenDayBucket &bucket, const ClaudeUsageEntries::Record &record)
{
    bucket.inputTokens = saturatingAdd(bucket.inputTokens, record.inputTokens);
    bucket.outputTokens = saturatingAdd(bucket.outputTokens, record.outputTokens);
    bucket.cacheCreationTokens = saturatingAdd(bucket.cacheCreationTokens, record.cacheCreationTokens);
    bucket.cacheReadTokens = saturatingAdd(bucket.cacheReadTokens, record.cacheReadTokens);
}

using ModelNames = ClaudeModelTable::Model;

// A selection's tokens of one model key, named after the first model of the key it met.
struct ModelTokens {
    qint64 total = 0;
    const ModelNames *first = nullptr; // none: no entry of the key
};

// The running sums of one selection while the entries are walked.
struct SelectionAccumulator {
    bool present = false; // an entry has counted
    ClaudeTokenDayBucket totals; // over the whole history
    std::vector<ClaudeTokenDayBucket> days; // by heatmap position; sized on first use
    std::vector<ModelTokens> models; // by model key index; sized on first use
    std::optional<qint64> lastActiveNs;
    const ModelNames *lastActiveModel = nullptr;
};

} // namespace

qint64 UsageTokenHeatmapSelectionSummary::totalTokens() const
{
    return saturatingAdd(saturatingAdd(totalInputTokens, totalOutputTokens),
        saturatingAdd(totalCacheCreationTokens, totalCacheReadTokens));
}

const UsageTokenHeatmapSelection &UsageDashboardAggregates::selection(const std::optional<QString> &projectPath) const
{
    if (projectPath) {
        const auto found = byProject.constFind(*projectPath);
        if (found != byProject.cend())
            return *found;
    }
    return allProjects;
}

namespace UsageTokenHeatmap {

QString tildeAbbreviated(const QString &path, const QString &homePath)
{
    if (!homePath.isEmpty() && homePath != u"/"_s) {
        if (path == homePath)
            return u"~"_s;
        if (path.startsWith(homePath + u'/'))
            return u'~' + path.mid(homePath.size());
    }
    return path;
}

QString projectTitle(const QString &path, const QString &homePath)
{
    const QString name = QFileInfo(path).fileName().trimmed();
    return name.isEmpty() ? tildeAbbreviated(path, homePath) : name;
}

QList<UsageTokenHeatmapProjectOption> projectOptions(const QStringList &paths, const QString &homePath)
{
    struct Titled {
        QString path;
        QString title;
    };
    std::vector<Titled> titled;
    titled.reserve(size_t(paths.size()));
    QHash<QString, int> titleCounts;
    for (const QString &path : paths) {
        titled.push_back({ path, projectTitle(path, homePath) });
        ++titleCounts[titled.back().title];
    }
    const QCollator collator = caseInsensitiveCollator();
    std::ranges::sort(titled, [&](const Titled &a, const Titled &b) {
        const int byTitle = collator.compare(a.title, b.title);
        return byTitle != 0 ? byTitle < 0 : collator.compare(a.path, b.path) < 0;
    });
    QList<UsageTokenHeatmapProjectOption> options;
    options.reserve(qsizetype(titled.size()));
    for (const Titled &entry : titled) {
        const QString label = titleCounts.value(entry.title) > 1
            ? entry.title + u" · "_s + tildeAbbreviated(entry.path, homePath)
            : entry.title;
        options.append({ entry.path, entry.title, label });
    }
    return options;
}

qsizetype weekColumnCount(qsizetype bucketCount)
{
    return (bucketCount + 6) / 7;
}

qint64 quantile(const QList<qint64> &s, double fraction)
{
    const qsizetype n = s.size();
    if (n == 0)
        return 0;
    if (n == 1)
        return s[0];
    const double f = std::clamp(fraction, 0.0, 1.0);
    const double p = double(n - 1) * f;
    const auto lo = qsizetype(std::floor(p));
    const auto hi = qsizetype(std::ceil(p));
    if (lo == hi)
        return s[lo];
    const double v = double(s[lo]) + double(s[hi] - s[lo]) * (p - double(lo));
    return std::clamp(qint64(std::round(v)), s.front(), s.back());
}

QList<int> levels(const QList<ClaudeTokenDayBucket> &buckets, const QDate &referenceDay)
{
    QList<int> result(buckets.size(), -1);
    QList<qint64> active;
    std::vector<bool> past(size_t(buckets.size()), false);
    for (qsizetype i = 0; i < buckets.size(); ++i) {
        past[size_t(i)] = buckets[i].date.date() <= referenceDay;
        if (past[size_t(i)] && dayTotal(buckets[i]) > 0)
            active.append(dayTotal(buckets[i]));
    }
    std::ranges::sort(active);
    const qint64 t1 = quantile(active, 0.60);
    const qint64 t2 = quantile(active, 0.82);
    const qint64 t3 = quantile(active, 0.95);
    for (qsizetype i = 0; i < buckets.size(); ++i) {
        if (!past[size_t(i)])
            continue;
        const qint64 total = dayTotal(buckets[i]);
        result[i] = total <= 0 ? 0 : total < t1 ? 1 : total < t2 ? 2 : total < t3 ? 3 : 4;
    }
    return result;
}

QList<UsageTokenHeatmapMonthMarker> monthMarkers(
    const QList<ClaudeTokenDayBucket> &buckets, const QDate &referenceDay, const QLocale &locale)
{
    QList<UsageTokenHeatmapMonthMarker> markers;
    std::optional<int> lastMonth;
    const qsizetype columns = weekColumnCount(buckets.size());
    for (qsizetype c = 0; c < columns; ++c) {
        std::optional<QDate> first;
        for (qsizetype i = c * 7; i < std::min(buckets.size(), c * 7 + 7); ++i) {
            if (buckets[i].date.date() <= referenceDay) {
                first = buckets[i].date.date();
                break;
            }
        }
        if (!first || first->day() >= 8)
            continue;
        if (lastMonth && *lastMonth == first->month())
            continue;
        markers.append({ c, locale.toString(*first, u"MMM"_s) });
        lastMonth = first->month();
    }
    if (markers.isEmpty() && !buckets.isEmpty())
        markers.append({ 0, locale.toString(buckets.first().date.date(), u"MMM"_s) });
    return markers;
}

UsageTokenHeatmapRenderState renderState(
    const QList<ClaudeTokenDayBucket> &buckets, const QDate &referenceDay, const QLocale &locale)
{
    return { weekColumnCount(buckets.size()), monthMarkers(buckets, referenceDay, locale),
        levels(buckets, referenceDay) };
}

UsageTokenHeatmapGeometry geometry(
    double width, qsizetype columns, double weekdayLabelWidth, double minimumCellSize, double maximumCellSize)
{
    const double n = double(std::max<qsizetype>(1, columns));
    const double s = width < 780 ? 2 : width < 1080 ? 3 : 4;
    double c = (std::max(240.0, width - weekdayLabelWidth - 10) - s * (n - 1)) / n;
    c = std::min(std::max(c, minimumCellSize), maximumCellSize);
    return { s, c, std::max(0.0, n - 1) * s + n * c, 6 * s + 7 * c, s + c };
}

namespace {

UsageTokenHeatmapSelection finish(SelectionAccumulator &acc, const QList<ClaudeTokenDayBucket> &dates,
    qsizetype referenceIndex, const QDate &referenceDay, const QLocale &locale, const QCollator &collator)
{
    UsageTokenHeatmapSelection result;
    UsageTokenHeatmapSelectionSummary &summary = result.summary;
    summary.totalInputTokens = acc.totals.inputTokens;
    summary.totalOutputTokens = acc.totals.outputTokens;
    summary.totalCacheCreationTokens = acc.totals.cacheCreationTokens;
    summary.totalCacheReadTokens = acc.totals.cacheReadTokens;
    summary.heatmapBuckets.reserve(dates.size());
    for (qsizetype i = 0; i < dates.size(); ++i) {
        ClaudeTokenDayBucket bucket{ .date = dates[i].date };
        if (i <= referenceIndex && size_t(i) < acc.days.size()) {
            const ClaudeTokenDayBucket &sums = acc.days[size_t(i)];
            bucket.inputTokens = sums.inputTokens;
            bucket.outputTokens = sums.outputTokens;
            bucket.cacheCreationTokens = sums.cacheCreationTokens;
            bucket.cacheReadTokens = sums.cacheReadTokens;
        }
        summary.heatmapBuckets.append(bucket);
    }
    qint64 run = 0;
    for (qsizetype i = 0; i <= referenceIndex && i < dates.size(); ++i) {
        run = dayTotal(summary.heatmapBuckets[i]) > 0 ? run + 1 : 0;
        summary.longestUsageStreak = std::max(summary.longestUsageStreak, run);
    }
    for (qsizetype i = std::min(referenceIndex, dates.size() - 1); i >= 0; --i) {
        if (dayTotal(summary.heatmapBuckets[i]) <= 0)
            break;
        ++summary.currentUsageStreak;
    }
    QList<ClaudeModelTokenBreakdown> models;
    for (const ModelTokens &tokens : acc.models) {
        if (tokens.first)
            models.append({ tokens.first->key, tokens.first->name, tokens.total });
    }
    std::ranges::sort(models, [&](const ClaudeModelTokenBreakdown &a, const ClaudeModelTokenBreakdown &b) {
        if (a.totalTokens != b.totalTokens)
            return a.totalTokens > b.totalTokens;
        return collator.compare(a.modelName, b.modelName) < 0;
    });
    if (!models.isEmpty())
        summary.topModel = models.first();
    if (acc.lastActiveNs) {
        summary.lastActiveAt = usageDateTime(*acc.lastActiveNs);
        summary.lastActiveModelName = acc.lastActiveModel->name;
    }
    result.render = renderState(summary.heatmapBuckets, referenceDay, locale);
    acc.days.clear();
    acc.days.shrink_to_fit();
    return result;
}

} // namespace

std::shared_ptr<const UsageDashboardAggregates> aggregate(
    const ClaudeEstimatedCostUsage &usage, const QTimeZone &zone, const QString &homePath, const QLocale &locale)
{
    auto result = std::make_shared<UsageDashboardAggregates>();
    result->asOf = usage.asOf;
    result->daysTracked = usage.daysTracked;
    const QDate referenceDay = usage.asOf.toTimeZone(zone).date();
    result->referenceDay = referenceDay;
    const QList<ClaudeTokenDayBucket> &dates = usage.heatmapBuckets;

    // The start of every heatmap day; an entry finds its day by a binary search, without a time
    // zone conversion per entry.
    std::vector<qint64> dayStarts;
    dayStarts.reserve(size_t(dates.size()) + 1);
    qsizetype referenceIndex = -1;
    for (qsizetype i = 0; i < dates.size(); ++i) {
        dayStarts.push_back(usageNanoseconds(dates[i].date));
        if (dates[i].date.date() <= referenceDay)
            referenceIndex = i;
    }
    if (!dates.isEmpty())
        dayStarts.push_back(usageNanoseconds(dates.last().date.date().addDays(1).startOfDay(zone)));
    const qint64 afterReferenceNs = usageNanoseconds(referenceDay.addDays(1).startOfDay(zone));

    const ClaudeUsageEntries &entries = usage.entries;
    const ClaudeModelTable models(entries);
    SelectionAccumulator all;
    std::vector<SelectionAccumulator> projects(size_t(entries.projectPaths().size()));
    const auto add = [&](SelectionAccumulator &acc, const ClaudeUsageEntries::Record &record, qsizetype day,
                         qint64 total, const ModelNames *names) {
        acc.present = true;
        addCounts(acc.totals, record);
        if (day >= 0) {
            if (acc.days.empty())
                acc.days.resize(size_t(dates.size()));
            addCounts(acc.days[size_t(day)], record);
        }
        if (total <= 0)
            return;
        if (acc.models.empty())
            acc.models.resize(size_t(models.keyCount()));
        ModelTokens &tokens = acc.models[size_t(names->keyIndex)];
        if (!tokens.first)
            tokens.first = names;
        tokens.total = saturatingAdd(tokens.total, total);
        if (!acc.lastActiveNs || record.timestampNs > *acc.lastActiveNs) {
            acc.lastActiveNs = record.timestampNs;
            acc.lastActiveModel = names;
        }
    };

    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ClaudeUsageEntries::Record &record = entries.record(i);
        if (record.timestampNs >= afterReferenceNs)
            continue;
        qsizetype day = -1;
        if (!dayStarts.empty() && record.timestampNs >= dayStarts.front() && record.timestampNs < dayStarts.back())
            day = qsizetype(std::ranges::upper_bound(dayStarts, record.timestampNs) - dayStarts.begin()) - 1;
        const qint64 total = record.totalTokens();
        const ModelNames *names = total > 0 ? &models.of(entries.modelIndex(i)) : nullptr;
        add(all, record, day, total, names);
        if (const qint32 path = entries.projectPathIndex(i); path >= 0)
            add(projects[size_t(path)], record, day, total, names);
    }

    const QCollator collator = caseInsensitiveCollator();
    const QList<QString> &paths = entries.projectPaths();
    QStringList presentPaths;
    for (size_t path = 0; path < projects.size(); ++path) {
        if (projects[path].present)
            presentPaths.append(paths[qsizetype(path)]);
    }
    result->projectOptions = projectOptions(presentPaths, homePath);
    result->allProjects = finish(all, dates, referenceIndex, referenceDay, locale, collator);
    for (size_t path = 0; path < projects.size(); ++path) {
        if (projects[path].present)
            result->byProject.insert(
                paths[qsizetype(path)], finish(projects[path], dates, referenceIndex, referenceDay, locale, collator));
    }
    result->projectTokenTotals = UsageTokenTerrain::projectTokenTotals(entries);
    return result;
}

QString tooltipTitle(const QDate &day, const QLocale &locale)
{
    return locale.toString(day, u"dddd, MMMM d, yyyy"_s);
}

QString tooltipDetail(const ClaudeTokenDayBucket &bucket, bool isFuture, const QLocale &locale)
{
    if (isFuture)
        return u"Future day"_s;
    using UsageDashboardFigures::compactTokenCount;
    return compactTokenCount(dayTotal(bucket), locale) + u" total • "_s + compactTokenCount(bucket.inputTokens, locale)
        + u" in • "_s + compactTokenCount(bucket.outputTokens, locale) + u" out • "_s
        + compactTokenCount(saturatingAdd(bucket.cacheCreationTokens, bucket.cacheReadTokens), locale) + u" cache"_s;
}

QString descriptionText(const std::optional<QString> &selectedTitle, qsizetype heatmapDays, qint64 daysTracked)
{
    return u"Showing all tracked history for "_s + selectedTitle.value_or(u"All Projects"_s)
        + (heatmapDays < daysTracked
                ? u". Heatmap covers the most recent 52 weeks. Hover a day to inspect input, output, and cache traffic."_s
                : u". Hover a day to inspect input, output, and cache traffic."_s);
}

} // namespace UsageTokenHeatmap
