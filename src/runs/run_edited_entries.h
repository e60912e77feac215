#pragma once

#include "model/agent_run_record.h"
#include "model/run_timeline_records.h"

#include <QList>
#include <QString>

#include <optional>

// The edits of one run as its view lists them, without showing an edit twice (the timeline's
// "Edited <file> +a -d" rows against the separate list of edited files), and whether the run
// produced a plan to show as a card. Holds references to the record for the life of one view
// evaluation; computes everything on each call. Pure apart from runEditedFiles; any thread.
class RunEditedEntries
{
public:
    // `editedFiles` is runEditedFiles(record); `rows` the run's timeline rows.
    RunEditedEntries(
        const AgentRunRecord &record, QList<AgentRunEditedFile> editedFiles, QList<RunTimeline::TimelineRow> rows);

    // The record's editedFiles, or, when it has none, the files that differ now from the run's
    // pre-edit snapshots. Reads those files: call it off the GUI thread.
    static QList<AgentRunEditedFile> runEditedFiles(const AgentRunRecord &record);

    // Count and line sums of the edited files (negative counts as 0).
    AgentRunSummary editedFilesSummary() const;
    // One entry per edited file, in order, counts raised to 0.
    QList<RunTimeline::EditedTimelineEntry> editedTimelineEntries() const;
    // Whether some timeline row reads "Edited <path> +a -d".
    bool timelineHasEditedRows() const;
    // The entries of the separate list: none when the timeline reports edits itself; a plan run's
    // .md files (its plan) left out.
    QList<RunTimeline::EditedTimelineEntry> listedEditedEntries() const;
    // The listed entries whose file no "Editing <file>" row names (case ignored).
    QList<RunTimeline::EditedTimelineEntry> unmentionedEditedEntries() const;
    // The listed entry an "Editing <file>" row stands for (file name, case ignored).
    std::optional<RunTimeline::EditedTimelineEntry> editedEntryForEditingRow(const RunTimeline::TimelineRow &row) const;
    // The record's own file for an entry: by path, else by file name (case ignored).
    std::optional<AgentRunEditedFile> editedFileForEntry(const RunTimeline::EditedTimelineEntry &entry) const;

    // The first edited file whose path ends in ".md".
    std::optional<AgentRunEditedFile> firstMarkdownEditedFile() const;
    // The record's planFilePath, trimmed, unless blank; else, for a run sent in plan mode or one that
    // asked plan questions, the first edited .md file (its plan). An ordinary run's .md edits are
    // edits, not a plan.
    std::optional<QString> resolvedPlanFilePath() const;
    bool hasPlanFile() const;
    // A plan run, a run that asked plan questions, or one that recorded a plan file
    // (isPlanLikeRunRecord).
    bool isPlanLike() const;
    // The loaded plan file's content (`planFileContent`, untrimmed) unless blank; else, for a
    // plan-like run, its trimmed final summary unless empty.
    std::optional<QString> planText(const std::optional<QString> &planFileContent) const;
    // Whether the plan card shows: a plan text, a plan-like run that has finished, and it is the
    // thread's latest plan-like run (or the thread records none).
    bool showsPlanCard(const std::optional<QString> &planFileContent, bool isLive,
        const std::optional<QString> &latestPlanLikeRunID) const;

private:
    const AgentRunRecord &m_record;
    QList<AgentRunEditedFile> m_editedFiles;
    QList<RunTimeline::TimelineRow> m_rows;
};
