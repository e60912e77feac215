#pragma once

#include "model/agent_run_record.h"
#include "model/run_timeline_records.h"
#include "viewmodel/transcript/web_transcript_spawned_subagent.h"

#include <QList>
#include <QString>

#include <optional>

// The text logic of a run block's timeline rows: a row's activity word (for a live run's status),
// the inline HTML of a row text with a spawned subagent's name as a clickable chip, and whether a
// run talks about subagents. Pure; any thread.
namespace TimelineInlineHtml {

// "Reading", "Searching", "Exploring", "Editing", "Running", "Validating", "Summarizing" or
// "Thinking" from the row's details first, then its text; nothing for a row that names no activity.
std::optional<QString> rowActivityPhrase(const RunTimeline::TimelineRow &row);

// A row's text as the page words it: "Editing /abs/path" and "Editing ~/path" name the file alone.
QString shownRowText(const QString &text);

// The row text as inline markdown; a "Spawned <nickname> ..." or "<nickname> ..." text with the
// subagent's nickname (exact case) drawn as its chip.
QString timelineInlineHTML(
    const QString &text, const std::optional<WebTranscriptSpawnedSubagent> &subagent, bool showImages);

// The chip that opens the subagent's chat and carries what its hover card shows.
QString subagentChipHTML(const WebTranscriptSpawnedSubagent &subagent);

// Whether a text talks about subagents ("spawned", "subagent", "sub-agent", coordination chatter).
bool mentionsSubagent(const QString &text);

// Whether a run that spawned subagents mentions them in a row, a row detail or a log entry.
bool runMentionsSubagents(const AgentRunRecord &record, const QList<RunTimeline::TimelineRow> &rows,
    const QList<WebTranscriptSpawnedSubagent> &spawnedSubagents);

} // namespace TimelineInlineHtml
