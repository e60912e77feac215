#include "runs/run_timeline_cache.h"

#include "model/raw_enum.h"
#include "model/run_timeline_digest.h"
#include "model/run_timeline_rows.h"
#include "model/shared_cache.h"

using namespace Qt::StringLiterals;
using RunTimeline::KeyLogLine;
using RunTimeline::SpawnPoint;
using RunTimeline::TimelineRow;

namespace RunTimelineCache {

namespace {

// What a list holds in memory, roughly: its strings' UTF-16 units and a fixed overhead per element.
qsizetype stringsBytes(const QStringList &strings)
{
    qsizetype bytes = 0;
    for (const QString &s : strings)
        bytes += 32 + s.size() * 2;
    return bytes;
}

qsizetype rowsBytes(const QList<TimelineRow> &rows)
{
    qsizetype bytes = 64;
    for (const TimelineRow &row : rows) {
        bytes += 192 + row.id.size() * 2 + row.text.size() * 2 + row.collapseKey.value_or(QString()).size() * 2
            + stringsBytes(row.details) + stringsBytes(row.terminalCommands);
        if (row.edited)
            bytes += 64 + row.edited->path.size() * 2;
    }
    return bytes;
}

qsizetype keyLinesBytes(const QList<KeyLogLine> &lines)
{
    qsizetype bytes = 64;
    for (const KeyLogLine &line : lines)
        bytes += 64 + (line.id.size() + line.text.size()) * 2;
    return bytes;
}

SharedCache<QString, QList<TimelineRow>> &rowsCache()
{
    static SharedCache<QString, QList<TimelineRow>> cache(entryLimit, rowsByteBudget);
    return cache;
}

SharedCache<QString, QList<KeyLogLine>> &keyLinesCache()
{
    static SharedCache<QString, QList<KeyLogLine>> cache(entryLimit, keyLinesByteBudget);
    return cache;
}

SharedCache<QString, AgentRunSummary> &summaryCache()
{
    static SharedCache<QString, AgentRunSummary> cache(entryLimit, entryLimit * qsizetype(sizeof(AgentRunSummary)));
    return cache;
}

template <typename T, typename Compute, typename Cost>
T lookUpOrCompute(SharedCache<QString, T> &cache, const QString &key, Compute compute, Cost cost)
{
    if (std::optional<T> cached = cache.value(key))
        return std::move(*cached);
    T value = compute();
    cache.insert(key, value, cost(value));
    return value;
}

} // namespace

QString timelineCacheKey(const AgentRunRecord &record, bool isLive, const QList<SpawnPoint> &spawned)
{
    const AgentRunLogEntry *last = record.logEntries.isEmpty() ? nullptr : &record.logEntries.constLast();
    const SpawnPoint *lastSpawned = spawned.isEmpty() ? nullptr : &spawned.constLast();
    QString key;
    key.reserve(record.runID.size() + 96);
    key += record.runID;
    key += u'|';
    key += rawValue(record.status);
    key += (isLive ? "|live:1|"_L1 : "|live:0|"_L1);
    key += QString::number(record.logEntries.size());
    key += u'|';
    if (last)
        key += last->id;
    key += u'|';
    key += QString::number(last ? qint64(qHash(last->text)) : 0);
    key += u'|';
    key += QString::number(last && last->detailText ? last->detailText->toUtf8().size() : 0);
    key += u'|';
    key += QString::number(spawned.size());
    key += u'|';
    if (lastSpawned)
        key += lastSpawned->id;
    key += u'|';
    key += lastSpawned ? RunTimeline::secondsSince1970Text(lastSpawned->createdAt) : u"0.0"_s;
    return key;
}

QList<TimelineRow> timelineRows(const AgentRunRecord &record, bool isLive, const QList<SpawnPoint> &spawned)
{
    return lookUpOrCompute(
        rowsCache(), timelineCacheKey(record, isLive, spawned),
        [&] { return RunTimelineRows::buildTimelineRows(record, isLive, spawned); }, rowsBytes);
}

QList<KeyLogLine> keyLogLines(const AgentRunRecord &record, bool isLive, const QList<SpawnPoint> &spawned)
{
    return lookUpOrCompute(
        keyLinesCache(), timelineCacheKey(record, isLive, spawned),
        [&] { return RunTimelineDigest::keyLogLines(record); }, keyLinesBytes);
}

AgentRunSummary runSummary(const AgentRunRecord &record, bool isLive, const QList<SpawnPoint> &spawned)
{
    return lookUpOrCompute(
        summaryCache(), timelineCacheKey(record, isLive, spawned),
        [&] { return RunTimelineDigest::runSummary(record); },
        [](const AgentRunSummary &) { return qsizetype(sizeof(AgentRunSummary)); });
}

bool holdsTimelineRows(const QString &key)
{
    return rowsCache().contains(key);
}

} // namespace RunTimelineCache
