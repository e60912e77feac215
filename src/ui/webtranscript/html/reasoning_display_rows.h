#pragma once

#include "model/agent_run_record.h"
#include "viewmodel/transcript/web_transcript_spawned_subagent.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One row of a run's reasoning card: a step of the run or a line of its narration. Identified by
// `id`: "<runID>|action|<seconds since 1970>|<row position>" for a step, "<runID>|reasoning|<log entry
// id>" for narration.
struct WebRunReasoningDisplayRow {
    QString id;
    QString text;
    QStringList details; // a step's group lines, then its commands
    bool isError = false;
    bool isLive = false;
    std::optional<QString> symbolName; // absent for narration and free-narration steps
    QDateTime timestamp;
    std::optional<WebTranscriptSpawnedSubagent> subagent;
    qsizetype logPosition = -1; // where the row comes from in the run's log: the order of equal times

    bool operator==(const WebRunReasoningDisplayRow &) const = default;
};

// What the agent did and said during one run, interleaved in time, for the reasoning card: the run's
// timeline rows (RunTimelineRows, every item) and its narration; and the symbol the page's run
// timeline draws a step with. Pure; any thread.
namespace ReasoningDisplayRows {

QList<WebRunReasoningDisplayRow> buildReasoningDisplayRows(
    const AgentRunRecord &run, bool isLive, const QList<WebTranscriptSpawnedSubagent> &spawnedSubagents);

// The symbol a step is drawn with ("terminal", "book.closed", "pencil", ... "text.bubble").
QString reasoningSymbolName(const QString &text, bool isError);

// Whether some word begins with some stem (exact case).
bool containsWordWithStem(const QList<QLatin1StringView> &stems, const QStringList &words);

// By timestamp, equal timestamps in the order of the run's log (stored times keep whole seconds,
// so a second often holds several steps); stable.
void orderReasoningRows(QList<WebRunReasoningDisplayRow> &rows);

} // namespace ReasoningDisplayRows
