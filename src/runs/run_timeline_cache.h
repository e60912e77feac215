#pragma once

#include "model/agent_run_record.h"
#include "model/run_timeline_records.h"

#include <QList>
#include <QString>

// The derived lists of a run view, kept process-wide so that re-evaluating the view of an unchanged
// run costs one key build and one look-up. Each list has its own cache of at most 220 entries within
// a byte budget, least recently used first out; entries are never invalidated: any change of what
// the key covers makes a new key. Safe from any thread; an evicted list is simply computed again.
namespace RunTimelineCache {

inline constexpr qsizetype entryLimit = 220;
inline constexpr qsizetype rowsByteBudget = 16 * 1024 * 1024;
inline constexpr qsizetype keyLinesByteBudget = 4 * 1024 * 1024;

// The signature of what the lists are computed from: run id, status, "live:" 1 or 0, number of log
// entries, the last stored entry's id, its text's hash and its detail's UTF-8 length, the number of
// spawned subagents, the last one's id and creation time, joined by "|". It reads no more of the log
// than its last entry. The hash is stable for the life of the process only; keys are never stored.
QString timelineCacheKey(const AgentRunRecord &record, bool isLive, const QList<RunTimeline::SpawnPoint> &spawned);

// RunTimelineRows::buildTimelineRows of the run view (Extent::LiveWindow), cached.
QList<RunTimeline::TimelineRow> timelineRows(
    const AgentRunRecord &record, bool isLive, const QList<RunTimeline::SpawnPoint> &spawned);

// RunTimelineDigest::keyLogLines, cached.
QList<RunTimeline::KeyLogLine> keyLogLines(
    const AgentRunRecord &record, bool isLive, const QList<RunTimeline::SpawnPoint> &spawned);

// RunTimelineDigest::runSummary, cached.
AgentRunSummary runSummary(const AgentRunRecord &record, bool isLive, const QList<RunTimeline::SpawnPoint> &spawned);

// Whether the rows cache holds a key now (for tests and diagnostics).
bool holdsTimelineRows(const QString &key);

} // namespace RunTimelineCache
