#pragma once

#include "model/raw_enum.h"
#include "model/rgba_color.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The values the native view of one agent run derives from its record: log items, timeline rows,
// key log lines and edited-file entries. Plain values, copied freely; none is stored on disk.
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

// One log entry after filtering and normalisation, before grouping. Identified by `id`: "c-", "e-",
// "m-" or "tr-" (command, error, milestone, narration) followed by the log entry's id.
struct TimelineItem {
    QString id;
    QString text; // trimmed, never empty
    QDateTime timestamp;
    QStringList terminalCommands; // the raw command behind a terminal item

    bool operator==(const TimelineItem &) const = default;
};

// One row of the timeline as drawn. The prefix of `id` tells the kind: "spawn-", "text-", "read-",
// "group-", "summary-" or "terminal-group-".
struct TimelineDisplayRow {
    QString id;
    std::optional<QString> text; // absent only on spawned-subagent rows
    QStringList groupDetails; // "Read <target>" / "Searched for <query>" lines of a group row
    QStringList terminalCommands;
    bool isLiveGroup = false; // work still in progress, worded in the present tense
    // Group rows only: the kind word, "-", then the lower-cased details joined with "|".
    std::optional<QString> collapseKey;
    std::optional<SpawnedSubagentEntry> spawnedAgent;
    QDateTime timestamp;

    bool operator==(const TimelineDisplayRow &) const = default;
};

// The running total of the exploration-summary lines ("Explored 3 files") of one kind.
struct SummaryAggregate {
    qint64 count = 0;
    bool isLive = false; // some contributing line was in the present tense
    QDateTime lastTimestamp;

    bool operator==(const SummaryAggregate &) const = default;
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
