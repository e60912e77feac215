#include "usage/usage_token_terrain.h"

#include "usage/claude_usage_entries.h"
#include "usage/detail/saturating.h"
#include "usage/usage_token_heatmap.h"

#include <QCollator>
#include <QCryptographicHash>
#include <QtEndian>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QCollator caseInsensitiveCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

namespace UsageTokenTerrain {

double stableUnitValue(const QString &key, const QString &salt)
{
    const QByteArray digest = QCryptographicHash::hash((salt + u'|' + key).toUtf8(), QCryptographicHash::Sha256);
    const quint64 leading = qFromBigEndian<quint64>(digest.constData());
    return std::ldexp(double(leading), -64);
}

QString compactTokenCount(qint64 count, const QLocale &locale)
{
    const QString sign = count < 0 ? u"-"_s : QString();
    // The magnitude as a double, so that the smallest count has one too.
    const double magnitude = std::fabs(double(count));
    const auto scaled = [&](double value, QChar unit) {
        QLocale plain = locale;
        plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
        const double tenths = std::round(value * 10) / 10;
        const QString number
            = tenths == std::trunc(tenths) ? plain.toString(tenths, 'f', 0) : plain.toString(tenths, 'f', 1);
        return sign + number + unit;
    };
    if (magnitude >= 1e12)
        return scaled(magnitude / 1e12, u'T');
    if (magnitude >= 1e9)
        return scaled(magnitude / 1e9, u'B');
    if (magnitude >= 1'000'000)
        return scaled(magnitude / 1'000'000, u'M');
    if (magnitude >= 1'000)
        return scaled(magnitude / 1'000, u'K');
    return sign + locale.toString(qint64(magnitude));
}

QHash<QString, qint64> projectTokenTotals(const ClaudeUsageEntries &entries)
{
    // Summed by the entries' path index first: each distinct path is trimmed once, and paths that
    // trim alike add up.
    const QList<QString> &paths = entries.projectPaths();
    std::vector<qint64> byPath(size_t(paths.size()), -1); // -1: no entry of the path
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const qint32 path = entries.projectPathIndex(i);
        if (path < 0)
            continue;
        const qint64 tokens = entries.record(i).totalTokens();
        byPath[size_t(path)] = saturatingAdd(std::max<qint64>(byPath[size_t(path)], 0), std::max<qint64>(tokens, 0));
    }
    QHash<QString, qint64> totals;
    for (qsizetype path = 0; path < paths.size(); ++path) {
        const QString trimmed = paths[path].trimmed();
        if (byPath[size_t(path)] >= 0 && !trimmed.isEmpty()) {
            qint64 &total = totals[trimmed];
            total = saturatingAdd(total, byPath[size_t(path)]);
        }
    }
    return totals;
}

QList<UsageTokenTerrainProject> makeTerrainProjects(const QHash<QString, qint64> &totals,
    const QHash<QString, QString> &titles, const QHash<QString, qint64> &messageCounts, const QString &homePath)
{
    QList<UsageTokenTerrainProject> projects;
    projects.reserve(totals.size());
    for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
        const auto title = titles.constFind(it.key());
        projects.append({
            .id = it.key(),
            .title = title != titles.cend() ? *title : UsageTokenHeatmap::projectTitle(it.key(), homePath),
            .messageCount = messageCounts.value(it.key(), 0),
            .tokenTotal = it.value(),
        });
    }
    return projects;
}

QList<UsageTokenTerrainProject> terrainProjects(const QList<UsageSnapshot::ProjectBucket> &buckets,
    const std::optional<QHash<QString, qint64>> &entryTotals, const QString &homePath)
{
    const QCollator collator = caseInsensitiveCollator();
    QList<UsageTokenTerrainProject> projects;
    if (entryTotals && !entryTotals->isEmpty()) {
        QHash<QString, QString> titles;
        QHash<QString, qint64> messageCounts;
        for (const UsageSnapshot::ProjectBucket &bucket : buckets) {
            titles.insert(bucket.id, bucket.title);
            messageCounts.insert(bucket.id, bucket.value);
        }
        projects = makeTerrainProjects(*entryTotals, titles, messageCounts, homePath);
        // The totals come in hash order: equal totals and titles are told apart by path, so the
        // peaks stay where they are from one refresh to the next.
        std::ranges::sort(projects, [&](const UsageTokenTerrainProject &a, const UsageTokenTerrainProject &b) {
            if (a.tokenTotal != b.tokenTotal)
                return a.tokenTotal > b.tokenTotal;
            const int byTitle = collator.compare(a.title, b.title);
            return byTitle != 0 ? byTitle < 0 : a.id < b.id;
        });
    } else {
        QList<UsageSnapshot::ProjectBucket> ranked = buckets;
        std::ranges::stable_sort(
            ranked, [&](const UsageSnapshot::ProjectBucket &a, const UsageSnapshot::ProjectBucket &b) {
                if (a.value != b.value)
                    return a.value > b.value;
                return collator.compare(a.title, b.title) < 0;
            });
        for (const UsageSnapshot::ProjectBucket &bucket : ranked)
            projects.append({ bucket.id, bucket.title, bucket.value, bucket.estimatedTokens });
    }
    if (projects.size() > maximumPeaks)
        projects.resize(maximumPeaks);
    return projects;
}

QList<UsageTokenTerrainPeak> makePeaks(const QList<UsageTokenTerrainProject> &projects, const QLocale &locale)
{
    QList<UsageTokenTerrainPeak> peaks;
    if (projects.isEmpty())
        return peaks;
    const qsizetype count = projects.size();
    const double reference = double(std::max<qint64>(projects.first().tokenTotal, 1));
    for (qsizetype i = 0; i < count; ++i) {
        const UsageTokenTerrainProject &project = projects[i];
        const double base = count < 2 ? 0 : double(i) / double(count - 1) * 1.56 - 0.78;
        const double normalized = std::clamp(double(project.tokenTotal) / reference, 0.06, 1.0);
        const double jitterX = stableUnitValue(project.id, u"x"_s);
        const double jitterZ = stableUnitValue(project.id, u"z"_s);
        peaks.append({
            .id = project.id,
            .title = project.title,
            .messageCount = project.messageCount,
            .estimatedTokens = project.tokenTotal,
            .displayLabel = project.title + u" ("_s + compactTokenCount(project.tokenTotal, locale) + u" Tokens)"_s,
            .normalizedValue = normalized,
            .centerX = std::clamp((jitterX - 0.5) * 0.22 + base, -0.9, 0.9),
            .centerZ = std::clamp((jitterZ - 0.5) * 0.64, -0.36, 0.36),
            .spreadX = (1 - normalized) * 0.12 + 0.09,
            .spreadZ = (1 - normalized) * 0.10 + 0.08,
            .amplitude = normalized * 0.86 + 0.38,
        });
    }
    return peaks;
}

} // namespace UsageTokenTerrain
