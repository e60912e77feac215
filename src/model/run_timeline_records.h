#pragma once

#include "model/raw_enum.h"
#include "model/rgba_color.h"
#include "model/run_log.h"
#include "model/text_order.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The values the views of one agent run derive from its record: log items, timeline rows, key log
// lines and edited-file entries. Plain values, copied freely; none is stored on disk.
namespace RunTimeline {

// What an exploration group or total counts.
enum class GroupKind { File, Search };

// A subagent the run spawned, copied from the view model's list for the run (earliest first).
// Identified by `id`.
struct SpawnedSubagentEntry {
    QString id;
    QString nickname;
    QString agentType;
    RgbaColor color;
    QDateTime createdAt;
    std::optional<QString> model;
    std::optional<QString> agentDescription;

    bool operator==(const SpawnedSubagentEntry &) const = default;
};

// What the timeline needs of a subagent the run spawned to place it: each view keeps its own record
// of the subagent and finds it again by the row's spawnedIndex. Identified by `id`.
struct SpawnPoint {
    QString id;
    QString nickname;
    QString agentType;
    QDateTime createdAt;

    bool operator==(const SpawnPoint &) const = default;
};

// The spawn points of a view's own list of subagents (anything with id, nickname, agentType and
// createdAt), in the list's order.
template <typename Subagent> QList<SpawnPoint> spawnPoints(const QList<Subagent> &subagents)
{
    QList<SpawnPoint> points;
    points.reserve(subagents.size());
    for (const Subagent &subagent : subagents)
        points.append({ subagent.id, subagent.nickname, subagent.agentType, subagent.createdAt });
    return points;
}

// The order subagents are placed and listed in: by creation time, equal times by nickname in
// code-point order (upper case before lower case). Apply it with a stable sort.
template <typename Subagent> bool spawnedBefore(const Subagent &a, const Subagent &b)
{
    if (a.createdAt != b.createdAt)
        return a.createdAt < b.createdAt;
    return textPrecedes(a.nickname, b.nickname);
}

// One log entry after filtering and normalisation, before grouping. Identified by `id`: "c-", "e-",
// "m-" or "tr-" (command, error, milestone, narration) followed by the log entry's id.
struct TimelineItem {
    QString id;
    QString text; // trimmed, never empty
    bool isError = false; // a failed run's error output ("Detected an error")
    QDateTime timestamp;
    QStringList terminalCommands; // the raw command behind a terminal item
    qsizetype logPosition = -1; // the entry's place in the run's log: the order of equal times

    bool operator==(const TimelineItem &) const = default;
};

// One row of a run's timeline, which each view draws in its own look. The prefix of `id` tells the
// kind: "spawn-", "text-", "read-", "group-", "summary-" or "terminal-group-".
struct TimelineRow {
    QString id;
    QString text; // a spawn row's "Spawned <nickname> (<agent type>)"; a group's title
    QStringList details; // "Read <target>" / "Searched for <query>" lines of a group row, first seen first
    QStringList terminalCommands; // raw commands of a terminal row, in order
    bool isError = false;
    bool isLiveGroup = false; // work still in progress, worded in the present tense
    // Group rows with details only: the kind word ("file", "search", "explore"), "-", then the
    // lower-cased details joined with "|".
    std::optional<QString> collapseKey;
    // Spawn rows only: the subagent's place in the list the rows were built with.
    std::optional<qsizetype> spawnedIndex;
    // A text row that reads "Edited <path> +a -d" (RunTimelineText::parseEditedSummaryLine).
    std::optional<RunLog::EditedLogLine> edited;
    QDateTime timestamp;
    // The place in the run's log of the item whose time the row carries (a spawn row: of the item
    // after it): the order of equal times.
    qsizetype logPosition = -1;

    bool operator==(const TimelineRow &) const = default;
};

// An exploration-summary line taken apart: "Exploring 2 searches" is (live, search, 2).
struct ExplorationSummary {
    bool isLive = false;
    GroupKind kind = GroupKind::File;
    qint64 count = 0; // at least 1

    bool operator==(const ExplorationSummary &) const = default;
};

// A log line the final message must not repeat. Identified by `id` ("e-" or "m-" + entry id).
struct KeyLogLine {
    QString id;
    QString text;
    bool isError = false;

    bool operator==(const KeyLogLine &) const = default;
};

// One edited file as the run view lists it. Identified by `id` ("file-" + path).
struct EditedTimelineEntry {
    QString id;
    QString fileName; // the path's last component, or the whole path when that is empty
    qint64 additions = 0; // never below 0
    qint64 deletions = 0; // never below 0
    std::optional<QString> sourcePath;

    bool operator==(const EditedTimelineEntry &) const = default;
};

// A point in time as seconds since 1970 in the shortest decimal text that reads back to the same
// double, a whole number keeping ".0" ("1700000000.0", "1700000000.25"); used in row ids and keys.
QString secondsSince1970Text(const QDateTime &time);

// The last path component of a path, or the path itself when that component is empty.
QString fileNameOrPath(const QString &path);

} // namespace RunTimeline

template <> struct RawEnumTraits<RunTimeline::GroupKind> {
    static constexpr std::array<std::pair<RunTimeline::GroupKind, QStringView>, 2> values{ {
        { RunTimeline::GroupKind::File, u"file" },
        { RunTimeline::GroupKind::Search, u"search" },
    } };
};
