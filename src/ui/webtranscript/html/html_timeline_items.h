#pragma once

#include "model/agent_run_record.h"
#include "ui/webtranscript/html/html_timeline_row.h"

#include <QList>

// A run's log as the short, ordered list of timeline items the page and the reasoning card start
// from: commands phrased, useless lines dropped, a failed run's error output made "Detected an
// error" markers, narration taken once, and for the page a long list cut down to every exploration
// step and the most recent others. Pure; any thread.
namespace HtmlTimelineItems {

inline constexpr qsizetype liveLimit = 42;
inline constexpr qsizetype finishedLimit = 56;
inline constexpr qsizetype recentFloor = 16; // recent non-exploration items a long finished run keeps at least

// The items of the run; keepAll (the reasoning card) skips the shortening.
QList<HTMLTimelineItem> buildTimelineItems(const AgentRunRecord &run, bool isLive, bool keepAll);

// Appends an item unless its trimmed text is empty or it repeats the last item (text, error flag and
// commands).
void appendTimelineItem(const QString &text, bool isError, const QDateTime &timestamp,
    const QStringList &terminalCommands, qsizetype logPosition, QList<HTMLTimelineItem> &items);

} // namespace HtmlTimelineItems
