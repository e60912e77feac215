#pragma once

#include "model/agent_run_record.h"
#include "model/git_diff_line.h"
#include "model/run_timeline_records.h"
#include "runs/run_edited_entries.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// How each timeline row of a run view is drawn: which row view, with which text, symbol, counts and
// open state. The rules pick, first match wins: a spawned subagent, a live or finished read/search
// group, nothing for a row without text, a terminal row with its commands, the "Final message"
// divider, an edited-file row (by an "Editing <file>" row's entry, or a row's "Edited <file> +a -d"
// line), a narrative markdown row, else an icon row. Pure; any thread.
namespace TimelineRowPresentation {

enum class Kind {
    Nothing,
    SpawnedAgent,
    LiveGroup,
    FinishedGroup,
    TerminalCommands,
    FinalMessageDivider,
    EditedFile,
    Markdown,
    Icon,
    // A thinking-panel row for an edited file no "Editing " row names.
    WorkedEditedFile,
};

// What an open edited-file row shows under its label.
enum class InlineDiffState {
    None, // closed, or no recorded file
    TooLarge, // "Too large to render inline"
    Loading,
    Lines,
    Unavailable, // "Inline diff unavailable for this file."
};

// An inline diff shows at most this many lines.
inline constexpr qsizetype inlineDiffLineLimit = 170;

struct Row {
    QString id;
    // A text row's id without its text ("text-<entry id>"), so that the view of a text that grows
    // as the agent writes can stay (and pace what it shows); empty for other rows.
    QString viewKey;
    Kind kind = Kind::Nothing;
    QString text; // the display text; a group's label
    std::optional<QString> symbol; // icon rows and group labels
    bool isWarning = false; // drawn in red (the warning triangle)
    std::optional<QString> applicationName; // the application a markdown or icon row names
    QStringList details; // a group's lines
    bool isOpen = false; // group open, terminal commands shown, inline diff shown
    bool canToggle = false; // a group with a collapse key, an edited row with a recorded file
    QStringList terminalCommands;
    std::optional<RunTimeline::SpawnedSubagentEntry> agent;
    // Edited-file rows.
    QString fileName;
    qint64 additions = 0;
    qint64 deletions = 0;
    std::optional<QString> filePath; // the recorded file the row opens
    QString expansionKey; // its key in expandedTimelineEditedFiles
    InlineDiffState diffState = InlineDiffState::None;
    QList<GitDiffLine> diffLines; // at most inlineDiffLineLimit
    // Markdown rows stream while the run is live.
    bool isLive = false;

    bool operator==(const Row &) const = default;
};

// The view state the rows read: sets of stable keys, empty when the view is made.
struct ViewState {
    QSet<QString> expandedTimelineGroups; // collapse keys of finished groups the user opened
    QSet<QString> collapsedLiveTimelineGroups; // collapse keys of live groups the user closed
    QSet<QString> expandedTimelineEditedFiles; // keys of edited-file rows whose diff is open
    QSet<QString> expandedTerminalRows; // ids of terminal rows whose commands are open

    bool operator==(const ViewState &) const = default;
};

// The inline diffs the window holds, by RunKeys::trimmedPairKey(run id, path).
struct InlineDiffs {
    QHash<QString, QList<GitDiffLine>> linesByKey;
    QSet<QString> loadingKeys;
};

struct Context {
    const AgentRunRecord &record;
    // The subagents the rows were built with: a spawn row's spawnedIndex is a place in this list.
    const QList<RunTimeline::SpawnedSubagentEntry> &spawned;
    bool isLive = false;
    QString newestRowID; // the last of all the run's rows: a live run words it in the present tense
    const RunEditedEntries &entries;
    const ViewState &state;
    const InlineDiffs &diffs;
};

// The rows as drawn, in order; a row without text that is neither group nor subagent is Nothing.
QList<Row> presentRows(const QList<RunTimeline::TimelineRow> &rows, const Context &context);

// The thinking panel's row for an edited file no row names (key "worked-fallback|<id>|<name>").
Row presentWorkedEntry(const RunTimeline::EditedTimelineEntry &entry, const Context &context);

// The inline diff of a recorded file under an open row.
InlineDiffState inlineDiffState(const AgentRunEditedFile &file, const AgentRunRecord &record, const InlineDiffs &diffs);

// The task id of the "unavailable" text's load: run id, path, baseline and final ref joined by "|".
QString inlineDiffTaskID(const AgentRunRecord &record, const QString &path);

// The view of a key's group row: whether it is open (a live group unless the user closed it, a
// finished one only when the user opened it).
bool isGroupOpen(const RunTimeline::TimelineRow &row, const ViewState &state);

} // namespace TimelineRowPresentation
