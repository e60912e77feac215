#pragma once

#include "model/agent_run_record.h"
#include "runs/run_timeline_records.h"

#include <QList>

// The native timeline of one agent run, built from its log: reads and searches grouped ("Read 3
// files"), exploration totals summed, consecutive shell commands folded into one terminal row,
// subagents of a live run placed at their creation time, an "Editing <file>" row dropped once the
// run reports "Edited <file> +a -d", and bare phase words, chatter about parallel agents, repeats
// and copies of the final summary left out. Pure; any thread. RunTimelineCache keeps the rows.
namespace RunTimelineRows {

inline constexpr qsizetype liveItemLimit = 42; // a live run groups only its newest items

// The log entries as timeline items: sorted by (timestamp, id), commands, failed runs' error lines,
// milestones and narration phrased, consecutive repeats collapsed; a live run keeps its last 42.
QList<RunTimeline::TimelineItem> timelineItems(const AgentRunRecord &record, bool isLive);

// The rows of the run. `spawned` is the run's spawned-subagent list, earliest first; it is placed
// only while the run is live.
QList<RunTimeline::TimelineDisplayRow> buildTimelineRows(
    const AgentRunRecord &record, bool isLive, const QList<RunTimeline::SpawnedSubagentEntry> &spawned);

// Whether the run has a final summary to show: its finalSummary without a writing directive, trimmed,
// is not empty.
bool hasFinalSummary(const AgentRunRecord &record);

// The rows the run lists: all of them while live; none once finished with a final summary (the
// message takes the timeline's place); otherwise every row but narrative text rows.
QList<RunTimeline::TimelineDisplayRow> visibleTimelineRows(
    const QList<RunTimeline::TimelineDisplayRow> &rows, bool isLive, bool hasFinalSummary);

} // namespace RunTimelineRows
