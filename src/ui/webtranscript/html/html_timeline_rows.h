#pragma once

#include "ui/webtranscript/html/html_timeline_row.h"
#include "ui/webtranscript/html/web_transcript_spawned_subagent.h"

#include <QList>

// Timeline items folded into the rows the page and the reasoning card show: consecutive reads,
// searches and exploration summaries become one group row ("Read 3 files", "Explored 2 files, 1
// search") listing what was read or searched; each spawned subagent a row placed by its creation
// time; bare "Thinking", "Summarizing" and "Exploring" dropped; an "Editing <file>" row dropped once
// the run also says "Edited <file> +a -d"; consecutive terminal rows merged ("Ran 3 terminal
// commands"). Pure; any thread.
namespace HtmlTimelineRows {

QList<HTMLTimelineRow> buildTimelineRows(
    const QList<HTMLTimelineItem> &items, bool isLive, QList<WebTranscriptSpawnedSubagent> spawnedSubagents);

// "Read 2 files", "Searched 1 search", "Explored 3 files, 1 search"; present tense when live.
QString explorationGroupTitle(qint64 fileCount, qint64 searchCount, bool live);

// The rows with each run of two or more consecutive terminal rows (no details, no error, starting
// "background terminal finished with ", "running command" or "ran ") merged into one.
QList<HTMLTimelineRow> mergeTerminalCommandRows(const QList<HTMLTimelineRow> &rows);

// Moves the pending terminal rows into the output: one merged row for two or more, else as they are.
void appendMergedTerminalRows(QList<HTMLTimelineRow> &pending, QList<HTMLTimelineRow> &output);

} // namespace HtmlTimelineRows
