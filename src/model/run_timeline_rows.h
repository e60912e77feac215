#pragma once

#include "model/agent_run_record.h"
#include "model/run_timeline_records.h"

#include <QList>

// A run's log made the rows of its timeline, once, for every view (the native run view and its
// thinking panel, the transcript page's run block and reasoning card), which each draw the same rows
// in their own look. The log's entries are phrased (commands, a failed run's error output, milestones,
// narration once), consecutive reads, searches and exploration summaries become one
// group row ("Read 3 files", "Explored 2 files, 1 search") listing what was read or searched, each
// spawned subagent becomes a row placed at its creation time, bare "Thinking", "Summarizing" and
// "Exploring" and chatter about coordinating agents are left out, an "Editing <file>" row is dropped
// once the run reports "Edited <file> +a -d", and consecutive terminal rows merge ("Ran 3 terminal
// commands"). Pure; any thread. RunTimelineCache keeps the native view's rows.
namespace RunTimelineRows {

inline constexpr qsizetype liveItemLimit = 42; // a live run groups only its newest items
inline constexpr qsizetype shortenedItemLimit = 56;
inline constexpr qsizetype recentItemFloor = 16; // the latest non-exploration items a shortened run keeps at least

// How many of the run's log items the rows are made of.
enum class Extent {
    All, // every item
    LiveWindow, // a live run's last 42; all of a finished run
    // A live run's last 42; of a long finished run every exploration step and the latest others, 56
    // at most (the transcript page, whose document stays small).
    Shortened,
};

// The log entries as timeline items, sorted by time (equal times in the log's order): a command
// phrased by RunTimelineText::commandDisplayText (with its raw text when the phrase is a terminal
// one), a failed run's error line "Detected an error", a milestone normalised unless it repeats the
// final summary, narration once per text (by timeline key); chatter, output and info lines left
// out; consecutive repeats (text, error flag and commands) collapsed; then cut to the extent.
QList<RunTimeline::TimelineItem> timelineItems(const AgentRunRecord &record, bool isLive, Extent extent);

// The rows of the run. `spawned` lists the subagents the run spawned; they are placed in order of
// creation time, then nickname (RunTimeline::spawnedBefore), and a spawn row names its subagent's
// place in `spawned`. A group of reads and searches counts each file and search once; a group closed
// by the run's end stays in the present tense while the run is live or one of its summaries is.
QList<RunTimeline::TimelineRow> buildTimelineRows(const AgentRunRecord &record, bool isLive,
    const QList<RunTimeline::SpawnPoint> &spawned, Extent extent = Extent::LiveWindow);

// "Read 2 files", "Searched 1 search", "Explored 3 files, 1 search"; present tense when live.
QString explorationGroupTitle(qint64 fileCount, qint64 searchCount, bool live);

// Whether the run has a final summary to show: its finalSummary without a writing directive, trimmed,
// is not empty.
bool hasFinalSummary(const AgentRunRecord &record);

// Whether a row is free narration: a text row (no details, no subagent, no error) whose text is no
// step (RunTimelineText::isNarrativeTimelineText).
bool isNarrativeRow(const RunTimeline::TimelineRow &row);

// The rows a run lists: all of them while live; none once finished with a final summary (the
// message takes the timeline's place); otherwise every row but narrative ones.
QList<RunTimeline::TimelineRow> visibleTimelineRows(
    const QList<RunTimeline::TimelineRow> &rows, bool isLive, bool hasFinalSummary);

} // namespace RunTimelineRows
