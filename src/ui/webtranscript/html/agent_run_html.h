#pragma once

#include "model/agent_run_record.h"
#include "model/run_timeline_records.h"
#include "ui/webtranscript/html/final_response_text.h"
#include "viewmodel/transcript/web_transcript_spawned_subagent.h"

#include <QList>
#include <QString>

#include <optional>

// One agent run as a block of the transcript page: its timeline (what the agent read, searched, ran,
// edited, spawned and said), then its plan card or its final response, a changes pill when files
// changed, and while it is live a status line. A live run shows the answer it is writing as the
// response, formatted as it will stay, and drops the narrative rows that only repeat that answer. The page's scripts
// and styles address the classes and attributes written here. Every text is escaped. Pure apart from reading the plan
// file; call it off the GUI thread.
namespace AgentRunHtml {

inline constexpr qsizetype keyErrorLineLimit = 16;
inline constexpr qsizetype longPlanUnits = 1600; // a finished plan this long (UTF-16) folds behind a check box
inline constexpr qint64 planFileByteLimit = 1024 * 1024;

struct RunChangeTotals {
    qint64 files = 0;
    qint64 additions = 0;
    qint64 deletions = 0;

    bool operator==(const RunChangeTotals &) const = default;
};

QString agentRunHTML(const AgentRunRecord &record, bool isLive,
    const QList<WebTranscriptSpawnedSubagent> &spawnedSubagents, bool markdownEnabled, bool showImages);

// One `li` of a timeline row (RunTimelineRows): a final-message separator, a terminal group, an open
// live group, a group disclosure, an edit group with its diff, or a single item; `subagent` is the
// spawned subagent a spawn row names.
QString timelineRowHTML(const RunTimeline::TimelineRow &row,
    const std::optional<WebTranscriptSpawnedSubagent> &subagent, const AgentRunRecord &record, bool open,
    bool showImages);

// The live status word: the activity of the newest step row after the agent's last narration, else
// the run's current activity ("Reading", "Thinking", ...). None while a step waits for the user's
// approval (its row and the approval card say so) or while the run writes its answer, which then
// stands where its thinking would be said.
std::optional<QString> runLiveStatusPhrase(const AgentRunRecord &record, const QList<RunTimeline::TimelineRow> &rows);

// A failed run's error output lines (trimmed), the last 16; none for any other status.
QList<HTMLCommandOutputLine> keyErrorLines(const AgentRunRecord &record);

// A live plan run's first edited .md file when the record names no plan file.
std::optional<QString> fallbackPlanFilePath(bool hasExplicitPath, const AgentRunRecord &record, bool isLive);

// The plan file's text, trimmed, when the path names a readable regular file of at most 1 MiB with
// text in it; otherwise the fallback. A FIFO, a device or a larger file counts as unreadable.
QString resolvedPlanText(const QString &path, const QString &fallback);

// The file summary when it counts files, else the edited files (negative counts as 0).
RunChangeTotals runChangeTotals(const AgentRunRecord &record);

// The pill that opens the run's changes card: "N files changed", +additions, -deletions.
QString changesPillHTML(const AgentRunRecord &record);

} // namespace AgentRunHtml
